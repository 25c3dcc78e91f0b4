# Run by CTest (through the test folder's TEST_INCLUDE_FILES) when a test program is newer than its list:
# asks the program for its GoogleTest cases and writes one CTest test per test suite, PREFIX.Suite, that
# runs the program on that suite alone. A test process costs far more to start than most cases take to
# run, so cases of a suite share one process; a failure still names its case in the output, and
# `PROGRAM --gtest_filter=Suite.Case` runs one case alone.
#
# Inputs: QV_PROGRAM, QV_PREFIX, QV_OUTPUT (the file written), QV_LABELS, QV_TIMEOUT, QV_ENVIRONMENT,
# QV_WORKDIR.
function(qv_write_test_suites)
  execute_process(COMMAND "${QV_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${QV_WORKDIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${QV_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")        # "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
    endif()
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "${QV_PROGRAM} lists no tests")
  endif()
  set(script "")
  foreach(suite IN LISTS suites)
    set(name "${QV_PREFIX}${suite}")
    # COST: suites with more cases start first, so that a long suite does not start last.
    string(APPEND script
      "add_test([==[${name}]==] \"${QV_PROGRAM}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${QV_WORKDIR}\""
      " LABELS \"${QV_LABELS}\" TIMEOUT ${QV_TIMEOUT} COST ${cases_${suite}}"
      " ENVIRONMENT \"${QV_ENVIRONMENT}\")\n")
  endforeach()
  file(WRITE "${QV_OUTPUT}" "${script}")
endfunction()

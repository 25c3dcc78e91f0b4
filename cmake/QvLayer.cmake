# Collects the sources of one layer folder (recursively) so that adding a file needs no edit here.
function(qv_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(qv_warnings target)
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
endfunction()

# A program of the host: its process allocates through jemalloc, with the host's settings, when the build
# found it (the C library resolves every library's malloc to the program's first provider, so QPDF and the
# plug-in use it too).
function(qv_process_allocator target)
  if(QV_JEMALLOC_LIBRARY)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/host/program/allocator/AllocatorSettings.cpp)
    target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed ${QV_JEMALLOC_LIBRARY} -Wl,--pop-state)
  endif()
endfunction()

# Shared libraries and modules resolve every symbol when they are linked: a missing definition is a link
# error, never a failure when the host program loads them.
function(qv_no_undefined target)
  target_link_options(${target} PRIVATE -Wl,-z,defs)
endfunction()

# Links every object of the subsystem libraries qv_LAYER given into TARGET, whether or not anything calls
# it, with what those libraries link (an INTERFACE library hands this on to what links it).
function(qv_whole_archives target)
  set(libs)
  foreach(layer ${ARGN})
    list(APPEND libs qv_${layer})
  endforeach()
  get_target_property(type ${target} TYPE)
  set(scope PRIVATE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_link_libraries(${target} ${scope} -Wl,--whole-archive ${libs} -Wl,--no-whole-archive)
endfunction()

# One CTest test per test suite of the GoogleTest program TARGET (see QvTestSuites.cmake), named
# PREFIX.Suite, labelled LABELS, listed when CTest runs so that adding a test needs no configuration.
function(qv_test_suites target prefix labels timeout environment)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(NOT EXISTS [==[${list_file}]==] OR [==[$<TARGET_FILE:${target}>]==] IS_NEWER_THAN [==[${list_file}]==])
  include([==[${CMAKE_SOURCE_DIR}/cmake/QvTestSuites.cmake]==])
  set(QV_PROGRAM [==[$<TARGET_FILE:${target}>]==])
  set(QV_PREFIX [==[${prefix}]==])
  set(QV_OUTPUT [==[${list_file}]==])
  set(QV_LABELS [==[${labels}]==])
  set(QV_TIMEOUT ${timeout})
  set(QV_ENVIRONMENT [==[${environment}]==])
  set(QV_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  qv_write_test_suites()
endif()
include([==[${list_file}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# One GoogleTest program per test folder: test_NAME from the .cpp files of DIR and of the FOLDERS given
# (not their subfolders: those are programs of their own), linked with the libraries given. Every test
# suite of the program is a CTest test of its own, NAME.Suite (labelled NAME), listed when CTest runs, in the
# folder's environment. USER_ENVIRONMENT points the user's folders at a temporary folder for each run.
# PLUGIN_ENVIRONMENT does that and also starts the plug-in module (the application object) around the run.
# A folder without tests stops the configuration: a test program never drops out unseen.
function(qv_test_folder name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "USER_ENVIRONMENT;PLUGIN_ENVIRONMENT" "" "FOLDERS")
  set(srcs)
  foreach(folder ${dir} ${arg_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT found)
      message(FATAL_ERROR "${folder} holds no tests for test_${name}")
    endif()
    list(APPEND srcs ${found})
    set_property(GLOBAL APPEND PROPERTY QV_TEST_FOLDERS ${folder})
  endforeach()
  if(arg_USER_ENVIRONMENT)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/program/InstallUserEnvironment.cpp)
  elseif(arg_PLUGIN_ENVIRONMENT)
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/program/InstallPluginEnvironment.cpp)
  endif()
  add_executable(test_${name} ${srcs})
  qv_warnings(test_${name})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(test_${name} PRIVATE qv_testsupport GTest::gtest ${arg_UNPARSED_ARGUMENTS})
  target_compile_definitions(test_${name} PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Test programs are not position-independent: a position-independent program of this size spends most
  # of its start-up relocating itself, and every test suite is a process of its own.
  target_link_options(test_${name} PRIVATE -no-pie)
  qv_test_suites(test_${name} "${name}." ${name} 300
    "TZ=America/New_York;LC_ALL=C.UTF-8;QV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()

# The resource compiler as a library (its tests and fuzz target call it) and as the program the build runs.
function(qv_resource_compiler)
  add_library(qv_rccompiler STATIC ${CMAKE_SOURCE_DIR}/cmake/QvRc.cpp)
  qv_warnings(qv_rccompiler)
  target_include_directories(qv_rccompiler PUBLIC ${CMAKE_SOURCE_DIR})
  add_executable(qv_rc ${CMAKE_SOURCE_DIR}/cmake/QvRcMain.cpp)
  qv_warnings(qv_rc)
  target_link_libraries(qv_rc PRIVATE qv_rccompiler)
endfunction()

# Resource scripts (the Windows resource-script syntax) compiled at build time into tables by the resource
# compiler (cmake/QvRc.h). The tables register themselves with the class-library layer when the module
# is loaded; a static library's consumers are made to link them in.
function(qv_resource_tables target module)
  set(out ${CMAKE_BINARY_DIR}/generated/resources/${module}Resources.cpp)
  # Headers and files beside the scripts are included or embedded: any change there recompiles.
  set(deps)
  foreach(script ${ARGN})
    get_filename_component(dir ${script} DIRECTORY)
    file(GLOB_RECURSE near CONFIGURE_DEPENDS ${dir}/*)
    list(APPEND deps ${near})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/resources
    COMMAND qv_rc ${module} ${out} ${ARGN}
    DEPENDS qv_rc ${deps}
    COMMENT "Compiling the resource scripts of ${module}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} INTERFACE "LINKER:--undefined=qv_resources_${module}")
  endif()
endfunction()

// Built into the test programs made with USER_ENVIRONMENT: no test of the program touches the real
// user's files (see UserEnvironment).
#include "UserEnvironment.h"

[[maybe_unused]] static ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new qvtest::UserEnvironment);

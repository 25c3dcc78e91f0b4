// No test of this program touches the real user's files: see UserEnvironment.
#include "UserEnvironment.h"

[[maybe_unused]] static ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new qvtest::UserEnvironment);

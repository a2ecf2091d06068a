// Windows' own file semantics, through the whole removal command.
#include <gtest/gtest.h>

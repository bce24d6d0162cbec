// sekinfo's command line and reports.
#include <gtest/gtest.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "retro/differences.h"
#include "run/handover.h"
#include "scenario.h"

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, Run) {
  if (std::string why = PosixOnlyReason(GetParam()); !why.empty()) GTEST_SKIP() << why;
  std::string failures = RunScenario(GetParam());
  EXPECT_TRUE(failures.empty()) << failures;
}

INSTANTIATE_TEST_SUITE_P(Whole, Scenario, ::testing::ValuesIn(ScenarioFiles()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           std::string n = std::filesystem::path(p.param).stem().string();
                           for (char& c : n) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

// The lists a large circle makes (records left out, retro differences, the
// new values of the difference step) wait in scratch files beyond a number
// of records. With every record of them there, the scenarios of reports,
// retro-calculation and records left out give the same files, rows, log
// lines and reports.
TEST(ScenarioFromScratchFiles, SameResults) {
  SetHandOverHeld(0);
  SetDifferenceLeftInMemory(0);
  int run = 0;
  for (const std::string& file : ScenarioFiles()) {
    const std::string name = std::filesystem::path(file).stem().string();
    if (name.find("retro") == std::string::npos && name.find("report") == std::string::npos &&
        name != "datev_interim_and_final" && name != "check_problems" && name != "settle_refused_rows")
      continue;
    if (!PosixOnlyReason(file).empty()) continue;
    SCOPED_TRACE(name);
    ++run;
    std::string failures = RunScenario(file);
    EXPECT_TRUE(failures.empty()) << failures;
  }
  SetHandOverHeld(kHandOverHeld);
  SetDifferenceLeftInMemory(kDifferenceLeftInMemory);
  EXPECT_GE(run, 15);
}

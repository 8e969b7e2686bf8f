// GoogleTest entry that owns a Qt application object, so tests can use event
// loops, timers, sockets and (in GUI test programs) widgets.
//
// A test program holds the tests of several source files; ctest runs it once
// per test with --ondavis_test_files=<file>[,<file>...] (paths from the source
// tree's root), which limits the run to the tests defined in those files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef ONDAVIS_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace
{

const char g_szFilesOption[] = "--ondavis_test_files=";

std::vector<std::string> Split(const std::string &clstrText, char cSeparator)
{
  std::vector<std::string> clParts;
  size_t uiStart = 0;
  while (uiStart <= clstrText.size())
  {
    size_t uiEnd = clstrText.find(cSeparator, uiStart);
    if (uiEnd == std::string::npos)
      uiEnd = clstrText.size();
    if (uiEnd > uiStart)
      clParts.push_back(clstrText.substr(uiStart, uiEnd - uiStart));
    uiStart = uiEnd + 1;
  }
  return clParts;
}

// GoogleTest's wildcards: '*' any text, '?' one character.
bool Matches(const char *pszPattern, const char *pszName)
{
  if (*pszPattern == '\0')
    return *pszName == '\0';
  if (*pszPattern == '*')
    return Matches(pszPattern + 1, pszName) || (*pszName != '\0' && Matches(pszPattern, pszName + 1));
  return *pszName != '\0' && (*pszPattern == '?' || *pszPattern == *pszName) && Matches(pszPattern + 1, pszName + 1);
}

bool MatchesAny(const std::vector<std::string> &clPatterns, const std::string &clstrName)
{
  for (const std::string &clstrPattern : clPatterns)
  {
    if (Matches(clstrPattern.c_str(), clstrName.c_str()))
      return true;
  }
  return false;
}

// A --gtest_filter given as well still applies: positive patterns, then '-'
// and the negative ones.
bool PassesFilter(const std::string &clstrFilter, const std::string &clstrName)
{
  const size_t uiDash = clstrFilter.find('-');
  std::vector<std::string> clPositive = Split(clstrFilter.substr(0, uiDash), ':');
  if (clPositive.empty())
    clPositive.push_back("*");
  const std::vector<std::string> clNegative =
    uiDash == std::string::npos ? std::vector<std::string>() : Split(clstrFilter.substr(uiDash + 1), ':');
  return MatchesAny(clPositive, clstrName) && !MatchesAny(clNegative, clstrName);
}

bool IsOneOf(const std::vector<std::string> &clFiles, const std::string &clstrFile)
{
  for (const std::string &clstrWanted : clFiles)
  {
    if (clstrFile == clstrWanted ||
        (clstrFile.size() > clstrWanted.size() && clstrFile[clstrFile.size() - clstrWanted.size() - 1] == '/' &&
         clstrFile.compare(clstrFile.size() - clstrWanted.size(), clstrWanted.size(), clstrWanted) == 0))
      return true;
  }
  return false;
}

// Sets the filter to the tests defined in the files; false if there are none,
// so a wrong file name cannot pass as a run without tests.
bool SelectTestsOf(const std::vector<std::string> &clFiles)
{
  const std::string clstrFilter = GTEST_FLAG_GET(filter);
  std::string clstrSelected;
  const ::testing::UnitTest &clUnit = *::testing::UnitTest::GetInstance();
  for (int iSuite = 0; iSuite < clUnit.total_test_suite_count(); ++iSuite)
  {
    const ::testing::TestSuite &clSuite = *clUnit.GetTestSuite(iSuite);
    for (int iTest = 0; iTest < clSuite.total_test_count(); ++iTest)
    {
      const ::testing::TestInfo &clInfo = *clSuite.GetTestInfo(iTest);
      const std::string clstrName = std::string(clSuite.name()) + "." + clInfo.name();
      if (!IsOneOf(clFiles, clInfo.file()) || !PassesFilter(clstrFilter, clstrName))
        continue;
      if (!clstrSelected.empty())
        clstrSelected += ':';
      clstrSelected += clstrName;
    }
  }
  if (clstrSelected.empty())
    return false;
  GTEST_FLAG_SET(filter, clstrSelected);
  return true;
}

} // namespace

int main(int argc, char **argv)
{
  std::vector<std::string> clFiles;
  bool bFilesGiven = false;
  int iKept = 0;
  for (int i = 0; i < argc; ++i)
  {
    if (std::strncmp(argv[i], g_szFilesOption, sizeof(g_szFilesOption) - 1) == 0)
    {
      bFilesGiven = true;
      clFiles = Split(argv[i] + sizeof(g_szFilesOption) - 1, ',');
      continue;
    }
    argv[iKept++] = argv[i];
  }
  argc = iKept;
  argv[argc] = nullptr;

  ::testing::InitGoogleTest(&argc, argv);
  if (bFilesGiven && !SelectTestsOf(clFiles))
  {
    std::fprintf(stderr, "No test of this program (or of --gtest_filter) is defined in the files of %s:\n",
                 g_szFilesOption);
    for (const std::string &clstrFile : clFiles)
      std::fprintf(stderr, "  %s\n", clstrFile.c_str());
    return 1;
  }
  TestApplication clApp(argc, argv);
  TestApplication::setOrganizationName(QStringLiteral("Lorquist"));
  return RUN_ALL_TESTS();
}

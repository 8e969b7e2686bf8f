// Every dialog the viewer opens names what it is in its title bar: a window
// without a title shows only the program's name there.
#include "QDialog/DlgLocationSettings.h"
#include "QDialog/DlgLocationSettingsSdr.h"
#include "QDialog/DlgRssiRange.h"
#include "QDialog/DlgSettings.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace dialog_titles_cpp
{

TEST(DialogTitles, EachDialogNamesWhatItIs)
{
  const struct
  {
    const char *pszTitle;
    std::function<QDialog *()> fnCreate;
  } astCases[] = {
      {"Settings", [] { return new QDlgSettings; }},
      {"Location configuration", [] { return new QDlgLocationSettings; }},
      {"SDR of the location", [] { return new QDlgLocationSettingsSdr; }},
      {"Displayed RSSI range", [] { return new QDlgRssiRange; }},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszTitle);
    const std::unique_ptr<QDialog> pclDialog(stCase.fnCreate());
    EXPECT_EQ(pclDialog->windowTitle(), QString::fromLatin1(stCase.pszTitle));
    EXPECT_NE(pclDialog->windowTitle(), QGuiApplication::applicationDisplayName());
  }
}
} // namespace dialog_titles_cpp

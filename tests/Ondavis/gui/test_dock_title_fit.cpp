// The measurement dock's title in a bar too short for it: whole words of its
// middle give way, the first word, the time in parentheses and the
// resolution stay, and the text fits the bar, at every width from the whole
// title down to the narrowest that holds those parts, in both languages.
#include "QWidget/DockWidgetFitted.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_dock_title_fit_cpp
{

namespace
{
QStringList Words(const QString &clstrText)
{
  return clstrText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

TEST(DockTitleFit, WordsGiveWayTheResolutionAndBothEndsStay)
{
  const struct
  {
    const char *pszTitle;
    const char *pszKept;
  } astCases[] = {
      {"Spectrum (avg) 100MHz, Bandwidth: 10MHz, Resolution: 3814.697266Hz   (Date&Time: 2026-12-17 02:05:15.123, "
       "Duration: 100 ms)",
       "Resolution: 3814.697266Hz"},
      {"Frozen: Spectrum (avg) 100MHz, Bandwidth: 10MHz, Resolution: 3814.697266Hz   (Date&Time: 2026-12-17 "
       "02:05:15.123, Duration: 100 ms)",
       "Resolution: 3814.697266Hz"},
      {"Spektrum (Mittel) 100MHz, Bandbreite: 10MHz, Auflösung: 3814,697266Hz   (Datum&Zeit: 2026-12-17 "
       "02:05:15,123, Dauer: 100 ms)",
       "Auflösung: 3814,697266Hz"},
      {"Eingefroren: Spektrum (Mittel) 100MHz, Bandbreite: 10MHz, Auflösung: 3814,697266Hz   (Datum&Zeit: "
       "2026-12-17 02:05:15,123, Dauer: 100 ms)",
       "Auflösung: 3814,697266Hz"},
  };
  const QFontMetrics clMetrics(QApplication::font("QDockWidgetTitle"));
  for (const auto &stCase : astCases)
  {
    const QString clstrTitle = QString::fromUtf8(stCase.pszTitle);
    const QString clstrKept = QString::fromUtf8(stCase.pszKept);
    SCOPED_TRACE(stCase.pszTitle);
    const QString clstrFirst = Words(clstrTitle).first();
    const QString clstrTail = clstrTitle.mid(clstrTitle.lastIndexOf(QLatin1Char('(')));
    // The narrowest bar that holds the parts that stay.
    const int iNarrowest = clMetrics.horizontalAdvance(clstrFirst + QStringLiteral(" \u2026 ") +
                                                       clstrTitle.mid(clstrTitle.indexOf(clstrKept)));
    const QStringList clstrlWords = Words(clstrTitle);
    for (int iWidth = clMetrics.horizontalAdvance(clstrTitle) + 10; iWidth >= iNarrowest; iWidth -= 7)
    {
      const QString clstrShown = CDockWidgetFitted::FitTitle(clstrTitle, clstrKept, clMetrics, iWidth);
      EXPECT_LE(clMetrics.horizontalAdvance(clstrShown), iWidth) << qPrintable(clstrShown);
      EXPECT_TRUE(clstrShown.startsWith(clstrFirst)) << iWidth << ": " << qPrintable(clstrShown);
      EXPECT_TRUE(clstrShown.endsWith(clstrTail)) << iWidth << ": " << qPrintable(clstrShown);
      EXPECT_TRUE(clstrShown.contains(clstrKept)) << iWidth << ": " << qPrintable(clstrShown);
      for (const QString &clstrWord : Words(clstrShown))
        EXPECT_TRUE(clstrWord == QStringLiteral("\u2026") || clstrlWords.contains(clstrWord))
            << iWidth << ": '" << qPrintable(clstrWord) << "' is cut in " << qPrintable(clstrShown);
    }
    // Narrower still it loses its middle, and still fits.
    const QString clstrTight = CDockWidgetFitted::FitTitle(clstrTitle, clstrKept, clMetrics, iNarrowest / 2);
    EXPECT_LE(clMetrics.horizontalAdvance(clstrTight), iNarrowest / 2);
  }
}
} // namespace test_dock_title_fit_cpp

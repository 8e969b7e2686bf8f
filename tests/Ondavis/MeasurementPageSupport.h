// The main window's " Measurement" page brought up as a user would: the tool
// box's second page chosen, its stored-measurement panel on the screen.
#pragma once

#include "DocTestSupport.h"
#include "MainWindow.h"
#include "QWidget/WidgetLocationTime.h"
#include "QWidget/WidgetToolBox.h"

#include <gtest/gtest.h>

namespace SqlViewTest
{
// Fails the calling test (ASSERT) and leaves *ppclPanel null when the page
// does not come up.
inline void ShowMeasurementPage(CMainWindow &clWindow, CWidgetLocationTime **ppclPanel)
{
  *ppclPanel = nullptr;
  auto *pclToolBox = clWindow.findChild<QWidgetToolBox *>();
  ASSERT_NE(pclToolBox, nullptr);
  pclToolBox->setCurrentIndex(1);
  auto *pclPanel = clWindow.findChild<CWidgetLocationTime *>();
  ASSERT_NE(pclPanel, nullptr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclPanel->isVisible(); }, 30000));
  *ppclPanel = pclPanel;
}
} // namespace SqlViewTest

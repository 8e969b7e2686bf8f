// The main window as an operator sees it after a first start: fresh
// settings, a real recorder on loopback measuring the simulator's tone with
// the ThinkRF plug-in, the job selected, peaks found, the waterfall or the
// level over time below the spectrum, in the light and the dark style, at
// two window sizes. Each case checks what a picture can hide (a pane of no
// height, a cut toolbar or column, labels over each other, unreadable rows,
// the tone above the top of the scale) and keeps the picture.
#include "../DocTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "CColorScheme.h"
#include "DrawXyTestSupport.h"
#include "MainWindow.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/CDrawSpectrumXy.h"
#include "QWidget/WidgetSpectrum.h"
#include "QWidget/WidgetSplitterMeasure.h"
#include "QWidget/WidgetViewMeasurement.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

// This file's own names: test programs compile several test files as one unit.
namespace main_window_screens_cpp
{

namespace
{
using namespace ThinkRfJob;

// The tone of this job (-75 dBm of power) peaks as a density inside the
// default level scale (-130 to -50 dBm), as the demo's.
constexpr float ToneDbm = -75.0f;

// Every cell of a tree against the background it is painted on.
void ExpectRowsReadable(const QTreeView *pclTree, const QModelIndex &clParent = QModelIndex())
{
  const QAbstractItemModel *pclModel = pclTree->model();
  const QPalette clPalette = pclTree->palette();
  for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
  {
    for (int iColumn = 0; iColumn < pclModel->columnCount(clParent); ++iColumn)
    {
      const QModelIndex clCell = pclModel->index(iRow, iColumn, clParent);
      const QVariant clBack = clCell.data(Qt::BackgroundRole);
      const QVariant clText = clCell.data(Qt::ForegroundRole);
      const QColor clBackColour = clBack.isValid() && clBack.value<QBrush>().style() != Qt::NoBrush
                                      ? clBack.value<QBrush>().color()
                                      : clPalette.color(QPalette::Base);
      const QColor clTextColour = clText.isValid() ? clText.value<QBrush>().color() : clPalette.color(QPalette::Text);
      EXPECT_GE(CColorScheme::ContrastRatio(clTextColour, clBackColour), 4.5)
          << qPrintable(clCell.data().toString()) << ": " << qPrintable(clTextColour.name()) << " on "
          << qPrintable(clBackColour.name());
    }
    ExpectRowsReadable(pclTree, pclModel->index(iRow, 0, clParent));
  }
}

class MainWindowScreens : public LiveRecorderTest
{
protected:
  void SetUp() override
  {
    LiveRecorderTest::SetUp();
    if (!HasFatalFailure())
      m_pSim->SetTone(ToneHz, ToneDbm);
  }
  void TearDown() override
  {
    m_pWindow.reset();
    LiveRecorderTest::TearDown();
  }

  std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(MainWindowScreens, FirstStartAtTwoSizesInBothStylesWithEachLowerView)
{
  const struct
  {
    const char *pszName;
    QSize clSize;
    bool bDark;
    int iTool; // 1 waterfall, 2 level over time
  } astCases[] = {
      {"screen_1600x1000_dark_waterfall", {1600, 1000}, true, 1},
      {"screen_1600x1000_light_waterfall", {1600, 1000}, false, 1},
      {"screen_1600x1000_dark_level_time", {1600, 1000}, true, 2},
      {"screen_1600x1000_light_level_time", {1600, 1000}, false, 2},
      {"screen_1280x720_dark_waterfall", {1280, 720}, true, 1},
      {"screen_1280x720_light_level_time", {1280, 720}, false, 2},
  };
  bool bFirst = true;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // A first start: fresh settings with the recorder in the device list.
    DocTest::SaveDeviceList({RecorderAddress()});
    m_pWindow = std::make_unique<CMainWindow>();
    ASSERT_TRUE(m_pWindow->Raw_IsBuilt());
    // The window takes most of the screen it opens on.
    const QRect rectAvailable = m_pWindow->screen()->availableGeometry();
    if (bFirst)
    {
      EXPECT_GE(m_pWindow->width() * 10, rectAvailable.width() * 8);
      EXPECT_GE(m_pWindow->height() * 10, rectAvailable.height() * 8);
      EXPECT_TRUE(rectAvailable.contains(m_pWindow->geometry()));
      bFirst = false;
    }
    // The window at this case's size, as on a screen of that size.
    m_pWindow->resize(stCase.clSize);
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), WaitMs));
    QAction *pclStyle = m_pWindow->Raw_MenuAction(stCase.bDark ? CMainWindow::MenuAction_DarkFusionStyle
                                                               : CMainWindow::MenuAction_LightFusionStyle);
    ASSERT_NE(pclStyle, nullptr);
    pclStyle->trigger();

    // The operator selects the job once the recorder lists it.
    COndavisDoc *pclDoc = m_pWindow->Document();
    ASSERT_EQ(pclDoc->DeviceList().size(), 1);
    QVirtualDeviceInstance *pclInstance = pclDoc->DeviceList().first();
    auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
    ASSERT_NE(pclTree, nullptr);
    const QModelIndex clJob = UploadAndSelectJob(pclInstance, pclTree, WaitMs);
    ASSERT_TRUE(clJob.isValid()) << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());

    auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
    ASSERT_NE(pclView, nullptr);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().AssignRecordNr == AssignNr; }, WaitMs));
    QToolBar *pclBar = pclView->MeasureToolBar();
    ASSERT_NE(pclBar, nullptr);
    auto *pclTool = pclBar->findChild<QComboBox *>(QStringLiteral("Widget_%1").arg(MeasureItem_Tool));
    ASSERT_NE(pclTool, nullptr);
    pclTool->setCurrentIndex(stCase.iTool);
    auto *pclPeaks = pclBar->findChild<QAction *>(QStringLiteral("Action_%1").arg(MeasureItem_Peak));
    ASSERT_NE(pclPeaks, nullptr);
    if (!pclPeaks->isChecked())
      pclPeaks->trigger();
    // The tone of this narrow job is a few bins wide: peaks from 1 kHz on.
    auto *pclMinWidth = pclBar->findChild<QLineEdit *>(QStringLiteral("Widget_%1").arg(MeasureItem_Bandwidth));
    ASSERT_NE(pclMinWidth, nullptr);
    pclMinWidth->setText(QStringLiteral("00 MHz 001 kHz 000 Hz"));

    // Peaks of new spectra reach the view.
    CWidgetSpectrum *pclSpectrum = pclView->SpectrumView();
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          pclSpectrum->update();
          return pclSpectrum->isVisible() && pclSpectrum->Painter()->ucCarrierCount > 0;
        },
        WaitMs))
        << qPrintable(StdErr());
    const qint64 tPeaks = pclView->ShownItem().MeasureTime;
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclView->ShownItem().MeasureTime > tPeaks + 2000; }, WaitMs));
    QCoreApplication::processEvents();

    // The picture, kept before the checks so a failure can be looked at.
    const QImage clWindow = m_pWindow->grab().toImage();
    DrawXyTest_Keep(clWindow, QString::fromLatin1(stCase.pszName));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
      clWindow.save(clstrShot + QStringLiteral("/%1.png").arg(QLatin1String(stCase.pszName)));

    // The lower view has room below the spectrum.
    auto *pclSplitter = m_pWindow->findChild<QWidgetSplitterMeasure *>();
    ASSERT_NE(pclSplitter, nullptr);
    ASSERT_EQ(pclSplitter->count(), 2);
    EXPECT_GE(pclSplitter->widget(1)->height(), 120);
    EXPECT_GE(pclSpectrum->height(), 150);

    // No toolbar hides buttons behind its extension, no tree column is cut.
    for (const QToolBar *pclToolBar : m_pWindow->findChildren<QToolBar *>())
    {
      if (!pclToolBar->isVisible())
        continue;
      for (const QToolButton *pclButton : pclToolBar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
      {
        if (pclButton->objectName() == QLatin1String("qt_toolbar_ext_button"))
        {
          EXPECT_FALSE(pclButton->isVisible()) << qPrintable(pclToolBar->windowTitle());
        }
      }
    }
    // The message column too: a location's long message reads whole in its
    // row when the tree is scrolled, not only in the row's tip. (A new
    // message is fitted a moment after it came.)
    const auto fnFits = [&](int iColumn)
    {
      return pclTree->header()->sectionSize(iColumn) >=
             static_cast<const QAbstractItemView *>(pclTree)->sizeHintForColumn(iColumn);
    };
    DocTest::WaitFor(
        [&]()
        {
          for (int iColumn = 0; iColumn < pclTree->model()->columnCount(); ++iColumn)
            if (!fnFits(iColumn))
              return false;
          return true;
        },
        WaitMs);
    for (int iColumn = 0; iColumn < pclTree->model()->columnCount(); ++iColumn)
      EXPECT_TRUE(fnFits(iColumn)) << iColumn << ": " << pclTree->header()->sectionSize(iColumn) << " < "
                                   << static_cast<const QAbstractItemView *>(pclTree)->sizeHintForColumn(iColumn);
    auto *pclField = pclBar->findChild<QWidget *>(QStringLiteral("Widget_%1").arg(MeasureItem_Bandwidth));
    ASSERT_NE(pclField, nullptr);
    EXPECT_GE(pclField->width(), pclField->minimumSizeHint().width());
    EXPECT_GE(pclField->width(), pclField->minimumWidth());

    // Peak labels lie apart.
    const CDrawSpectrumXy *pclPainter = pclSpectrum->Painter();
    for (int i = 0; i < pclPainter->ucCarrierCount; ++i)
      for (int j = i + 1; j < pclPainter->ucCarrierCount; ++j)
        EXPECT_FALSE(pclPainter->stCarrier[i].rect.intersects(pclPainter->stCarrier[j].rect)) << i << ", " << j;

    // Their text reads on the plot's background.
    const QColor clPlot = pclSpectrum->property("col_NormBg").value<QColor>();
    const QColor &clLabelPen = pclPainter->ucCarrierPen == 0 ? pclPainter->clCarrierDark : pclPainter->clCarrierLight;
    EXPECT_GE(CColorScheme::ContrastRatio(clLabelPen, clPlot), 4.5);

    // The tone is below the top of the level scale.
    const StructMeasurementSpectrum &stShown = pclView->ShownRecord().stMeasurement.stSpectrum;
    ASSERT_GT(stShown.ulValueCount, 0u);
    const float fHighest = *std::max_element(stShown.afValues, stShown.afValues + stShown.ulValueCount);
    EXPECT_LT(fHighest * 100.0f, float(pclSpectrum->DrawSettings()->stAxisY.iMax));

    ExpectRowsReadable(pclTree);

    m_pWindow->close();
    m_pWindow.reset();
  }
}
} // namespace
} // namespace main_window_screens_cpp

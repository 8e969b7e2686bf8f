// Every number field of the job editor, the search panel and the viewer's
// dialogs, typed into as the operator types: a comma or a point is the
// decimal mark in English and in German alike, so "1,5" is never read as 15
// (no field groups digits). A whole-number field shows such a text in error
// and keeps it when the edit ends.
#include "CDialogSeam.h"
#include "DlgNetworkAddress.h"
#include "DocTestSupport.h"
#include "EditJobTestSupport.h"
#include "NumberFieldSupport.h"
#include "QDialog/DlgLocationSettings.h"
#include "QDialog/DlgMeasurementTool_Range.h"
#include "QDialog/DlgNumber.h"
#include "QDialog/DlgRecordExtra.h"
#include "QDialog/DlgRssiRange.h"
#include "QDialog/DlgSettings.h"
#include "QWidget/FrequencySpinBox.h"
#include "QWidget/HzSpinBox.h"
#include "QWidget/ShownSpinBox.h"
#include "QWidget/WidgetEditJobRules.h"
#include "QWidget/WidgetSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace number_fields_cpp
{
namespace
{

// A field's range and kind, whatever its class.
struct StructField
{
  QString clstrName;
  QAbstractSpinBox *pclBox = nullptr;
  double dMin = 0.0;
  double dMax = 0.0;
  int iDecimals = 0; // 0: whole numbers
};

StructField Describe(const QString &clstrWhere, QAbstractSpinBox *pclBox)
{
  StructField st;
  st.pclBox = pclBox;
  st.clstrName =
      clstrWhere + QLatin1Char('/') + pclBox->metaObject()->className() + QLatin1Char(' ') + pclBox->toolTip();
  if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclBox))
  {
    st.dMin = pclDouble->minimum();
    st.dMax = pclDouble->maximum();
    st.iDecimals = pclDouble->decimals();
  }
  else if (auto *pclInt = qobject_cast<QSpinBox *>(pclBox))
  {
    st.dMin = pclInt->minimum();
    st.dMax = pclInt->maximum();
  }
  else if (auto *pclHz = qobject_cast<QHzSpinBox *>(pclBox))
  {
    st.dMin = double(pclHz->minimum());
    st.dMax = double(pclHz->maximum());
  }
  return st;
}

double Value(QAbstractSpinBox *pclBox)
{
  if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclBox))
    return pclDouble->value();
  if (auto *pclInt = qobject_cast<QSpinBox *>(pclBox))
    return pclInt->value();
  if (auto *pclHz = qobject_cast<QHzSpinBox *>(pclBox))
    return double(pclHz->value());
  return std::nan("");
}

// A field's text without its unit.
QString Typed(QAbstractSpinBox *pclBox)
{
  if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclBox))
    return pclDouble->cleanText();
  if (auto *pclInt = qobject_cast<QSpinBox *>(pclBox))
    return pclInt->cleanText();
  return pclBox->text().trimmed();
}

// Every number field under pclTop (time and date fields are no numbers).
QList<StructField> Fields(const QString &clstrWhere, QWidget *pclTop)
{
  QList<StructField> clFields;
  for (QAbstractSpinBox *pclBox : pclTop->findChildren<QAbstractSpinBox *>())
    if (qobject_cast<QDateTimeEdit *>(pclBox) == nullptr && !pclBox->isReadOnly())
      clFields.append(Describe(clstrWhere, pclBox));
  return clFields;
}

class NumberFieldsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    DocTest::ClearOwnSettings();
    m_pDoc = DocTest::NewDoc();
  }
  void TearDown() override
  {
    QLocale::setDefault(m_clOld);
    m_pBar.reset();
  }

  // The panels and dialogs the operator types numbers into, built in the
  // language of the moment.
  QList<StructField> AllFields(std::vector<std::unique_ptr<QWidget>> &clKeep)
  {
    QList<StructField> clFields;
    QWidgetEditJob *pclEditor = EditJobTest::ShowEditor(m_pDoc.get(), m_pBar);
    EXPECT_NE(pclEditor, nullptr);
    if (pclEditor)
    {
      clFields += Fields(QStringLiteral("job editor"), pclEditor);
      m_clWindows.append({QStringLiteral("job editor"), pclEditor});
    }
    auto *pclSearch = new QWidgetSearch(m_pDoc.get());
    clKeep.emplace_back(pclSearch);
    pclSearch->show();
    // Both tolerance lines on, as the operator sets them before typing.
    for (const int iSlot : {QWidgetSearch::SearchSlot_UpperCheck, QWidgetSearch::SearchSlot_LowerCheck})
      if (auto *pclCheck = qobject_cast<QCheckBox *>(pclSearch->Widget(iSlot)))
        pclCheck->setChecked(true);
    clFields += Fields(QStringLiteral("search panel"), pclSearch);
    m_clWindows.append({QStringLiteral("search panel"), pclSearch});

    auto *pclExtra = new QDlgRecordExtra;
    pclExtra->stAssign.ulVersion = 1;
    pclExtra->stAssign.ucRunType = AssignRunType_Periodic;
    pclExtra->stAssign.tPeriod = 3600000;
    pclExtra->stSdrInfo.aucParam[0] = 4;
    pclExtra->stSdrInfo.aucParam[1] = 4;
    clKeep.emplace_back(pclExtra);
    pclExtra->show();
    clFields += Fields(QStringLiteral("extra settings"), pclExtra);
    m_clWindows.append({QStringLiteral("extra settings"), pclExtra});

    auto *pclSettings = new QDlgSettings;
    clKeep.emplace_back(pclSettings);
    pclSettings->show();
    clFields += Fields(QStringLiteral("settings"), pclSettings);
    m_clWindows.append({QStringLiteral("settings"), pclSettings});

    auto *pclLocation = new QDlgLocationSettings;
    if (StructDlgLocationSettingsData *pst = pclLocation->Data())
    {
      CLocalSettings &cl = pst->clLocalSettingsOpened;
      cl.clstrLocationName = QStringLiteral("Roof");
      cl.clstrServerAddress = QStringLiteral("TCPSERVER::50394");
      cl.clstrRecordPath = QStringLiteral("/srv/ondavis/records");
      cl.clstrBaseFileName = QStringLiteral("Roof");
      cl.iMaxAge = 30;
      cl.iSearchInterval = 60;
      cl.iSearchTimeOut = 30;
      pst->clLocalSettings = cl;
      pst->clDriverNames = QStringList{QStringLiteral("thinkRF")};
    }
    clKeep.emplace_back(pclLocation);
    pclLocation->show();
    clFields += Fields(QStringLiteral("location settings"), pclLocation);
    m_clWindows.append({QStringLiteral("location settings"), pclLocation});

    auto *pclRssi = new QDlgRssiRange;
    clKeep.emplace_back(pclRssi);
    pclRssi->show();
    clFields += Fields(QStringLiteral("RSSI range"), pclRssi);
    m_clWindows.append({QStringLiteral("RSSI range"), pclRssi});

    auto *pclRange = new CDlgMeasurementTool_Range;
    pclRange->lFrequencyMode = 1;
    pclRange->ullFrequencyMin = 0;
    pclRange->ullFrequencyMax = 6000000000ull;
    pclRange->ullFrequencyStart = 88000000ull;
    pclRange->ullFrequencyStop = 108000000ull;
    pclRange->clTimeRange = QTime(1, 0);
    pclRange->clDataStart = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    pclRange->clDataEnd = pclRange->clDataStart.addDays(2);
    pclRange->clStartTime = pclRange->clDataStart.addSecs(3600);
    clKeep.emplace_back(pclRange);
    pclRange->show();
    clFields += Fields(QStringLiteral("range tool"), pclRange);
    m_clWindows.append({QStringLiteral("range tool"), pclRange});

    // The number dialogs of the measurement view's tool bar: the peak
    // finder's SNR (its slider's range) and a hold or average time.
    auto *pclSnr = new QDlgNumber(nullptr, QStringLiteral("SNR"), QStringLiteral("SNR"), 3, 40, 10);
    clKeep.emplace_back(pclSnr);
    pclSnr->show();
    clFields += Fields(QStringLiteral("peak finder SNR"), pclSnr);
    m_clWindows.append({QStringLiteral("peak finder SNR"), pclSnr});
    auto *pclTime = new QDlgNumber(nullptr, QStringLiteral("Time"), QStringLiteral("Time"), 0.0, 99.9, 1, 5.0,
                                   QStringLiteral(" [s]"));
    clKeep.emplace_back(pclTime);
    pclTime->show();
    clFields += Fields(QStringLiteral("time"), pclTime);
    m_clWindows.append({QStringLiteral("time"), pclTime});
    return clFields;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<QToolBar> m_pBar;
  const QLocale m_clOld;
  // The windows AllFields built, by name.
  QList<QPair<QString, QWidget *>> m_clWindows;
};

// "I,5" and "I.5" typed into every field in both languages, I a whole number
// inside its range: a field with decimals reads I.5; a whole-number field
// keeps the text in error when the edit ends (never rounded, never ten times
// more) and holds the value it had.
TEST_F(NumberFieldsTest, EitherMarkIsTheDecimalPointInEveryField)
{
  const QLocale aclLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  int iChecked = 0;
  for (const QLocale &clLocale : aclLocales)
  {
    QLocale::setDefault(clLocale);
    std::vector<std::unique_ptr<QWidget>> clKeep;
    const QList<StructField> clFields = AllFields(clKeep);
    // The editor's centre, the six search boxes, four of the extra settings
    // (receiver, stream, loss, interval, offset), ... all found.
    EXPECT_GE(clFields.size(), 15) << clLocale.name().toStdString();
    for (const StructField &stFound : clFields)
    {
      // Its range now (the offset's follows the interval typed before), and
      // enabled as the operator's choices would make it (the lower line's
      // boxes with its check box, and so on).
      const StructField stField = Describe(stFound.clstrName.section(QLatin1Char('/'), 0, 0), stFound.pclBox);
      for (QWidget *pclWidget = stField.pclBox; pclWidget != nullptr; pclWidget = pclWidget->parentWidget())
        pclWidget->setEnabled(true);
      const double dWhole = std::max(1.0, std::ceil(stField.dMin));
      if (dWhole + 1.0 > stField.dMax)
        continue; // no room for a decimal case
      for (const char *pszMark : {",", "."})
      {
        const QString clstrTyped = QString::number(qint64(dWhole)) + QLatin1String(pszMark) + QLatin1Char('5');
        SCOPED_TRACE(
            (clLocale.name() + QLatin1Char(' ') + stField.clstrName + QStringLiteral(": ") + clstrTyped).toStdString());
        QAbstractSpinBox *pclBox = stField.pclBox;
        pclBox->setFocus();
        pclBox->selectAll();
        QTest::keyClicks(pclBox, clstrTyped);
        if (stField.iDecimals == 0)
        {
          // Not a whole number yet: kept as typed and shown in error.
          EXPECT_TRUE(pclBox->text().contains(QLatin1String(pszMark))) << pclBox->text().toStdString();
          if (auto *pclShown = qobject_cast<QShownSpinBox *>(pclBox))
          {
            EXPECT_TRUE(pclShown->Raw_InError());
            // Seen in error: the text in the error colour.
            const QLineEdit *pclEdit = pclShown->findChild<QLineEdit *>();
            ASSERT_NE(pclEdit, nullptr);
            EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
          }
        }
        // The operator leaves the field (Return would also press a dialog's
        // default button).
        QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(pclBox, &clLeave);
        // A whole-number box (whole Hz too) holds what it took before the
        // mark (I) and keeps the text as typed, in error: never rounded.
        const double dWanted = stField.iDecimals != 0 ? dWhole + 0.5 : dWhole;
        EXPECT_DOUBLE_EQ(Value(pclBox), dWanted) << pclBox->text().toStdString();
        if (stField.iDecimals == 0)
        {
          EXPECT_FALSE(pclBox->hasAcceptableInput());
          EXPECT_EQ(Typed(pclBox), clstrTyped);
          const QLineEdit *pclEdit = pclBox->findChild<QLineEdit *>();
          ASSERT_NE(pclEdit, nullptr);
          EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
        }
        // Mended for the next case.
        pclBox->selectAll();
        QTest::keyClicks(pclBox, QString::number(qint64(dWhole)));
        ++iChecked;
      }
    }
  }
  EXPECT_GT(iChecked, 0);
}

// A field's text that its validator does not take as a value.
bool InError(const QAbstractSpinBox *pclBox)
{
  return !pclBox->hasAcceptableInput();
}

// The dialog's Ok button: a button box's, else the push button named Ok.
QAbstractButton *OkButton(QWidget *pclWindow)
{
  if (auto *pclBox = pclWindow->findChild<QDialogButtonBox *>())
    return pclBox->button(QDialogButtonBox::Ok);
  if (auto *pclRange = qobject_cast<CDlgMeasurementTool_Range *>(pclWindow))
    return qobject_cast<QAbstractButton *>(pclRange->Widget(CDlgMeasurementTool_Range::RangeSlot_Ok));
  for (QPushButton *pclButton : pclWindow->findChildren<QPushButton *>())
    if (pclButton->text().remove(QLatin1Char('&')) == QLatin1String("Ok"))
      return pclButton;
  return nullptr;
}

// The entries an operator may type into a field: either mark inside the
// range and just below its top ("99,5"), letters, nothing, below the
// minimum, and a decimal too many.
QStringList Entries(const StructField &stField)
{
  const qint64 llLow = qint64(std::max(1.0, std::ceil(stField.dMin)));
  const qint64 llHigh = qint64(std::floor(stField.dMax)) - 1;
  QStringList clEntries = {QString::number(llLow) + QStringLiteral(",5"), QString::number(llLow) + QStringLiteral(".5"),
                           QString::number(llHigh) + QStringLiteral(",5"), QStringLiteral("abc"), QString()};
  if (stField.dMin >= 1.0)
    clEntries.append(QString::number(qint64(std::ceil(stField.dMin)) - 1));
  clEntries.append(QString::number(llLow) + QStringLiteral(",55"));
  return clEntries;
}

// One rule for every number field of every dialog, in both languages: after
// an entry is typed and the field left (Tab), either the field is in error
// (red) and neither Ok nor Return lets the dialog take a value, or the field
// shows in the normal colour the very value the dialog will use. Ok still
// takes the dialog's values once nothing is in error.
TEST_F(NumberFieldsTest, NoFieldInErrorLetsOkTakeAValue)
{
  QStringList clMessages;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnMessage = [&clMessages](QWidget *, QMessageBox::Icon, const QString &clstrTitle,
                                       const QString &clstrText, QMessageBox::StandardButtons)
  {
    clMessages.append(clstrTitle + QStringLiteral(": ") + clstrText);
    return QMessageBox::Ok;
  };
  stHandlers.fnExec = [](QDialog &) { return int(QDialog::Rejected); };
  const CDialogSeam::StructHandlers stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  const QLocale aclLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  int iInError = 0;
  int iDialogs = 0;
  for (const QLocale &clLocale : aclLocales)
  {
    QLocale::setDefault(clLocale);
    m_clWindows.clear();
    std::vector<std::unique_ptr<QWidget>> clKeep;
    const QList<StructField> clFields = AllFields(clKeep);
    for (const StructField &stFound : clFields)
    {
      const QString clstrWhere = stFound.clstrName.section(QLatin1Char('/'), 0, 0);
      QWidget *pclWindow = nullptr;
      for (const auto &clWindow : m_clWindows)
        if (clWindow.first == clstrWhere)
          pclWindow = clWindow.second;
      ASSERT_NE(pclWindow, nullptr) << clstrWhere.toStdString();
      auto *pclDialog = qobject_cast<QDialog *>(pclWindow);
      for (QWidget *pclWidget = stFound.pclBox; pclWidget != nullptr; pclWidget = pclWidget->parentWidget())
        pclWidget->setEnabled(true);
      const StructField stField = Describe(clstrWhere, stFound.pclBox);
      QAbstractSpinBox *pclBox = stField.pclBox;
      const QString clstrGood = pclBox->text();
      for (const QString &clstrEntry : Entries(stField))
      {
        SCOPED_TRACE((clLocale.name() + QLatin1Char(' ') + stField.clstrName + QStringLiteral(": \"") + clstrEntry +
                      QLatin1Char('"'))
                         .toStdString());
        if (pclDialog)
        {
          pclDialog->setResult(QDialog::Rejected);
          pclDialog->show();
        }
        pclBox->setFocus();
        pclBox->selectAll();
        if (clstrEntry.isEmpty())
          QTest::keyClick(pclBox, Qt::Key_Backspace);
        else
          QTest::keyClicks(pclBox, clstrEntry);
        QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(pclBox, &clLeave);
        const QLineEdit *pclEdit = pclBox->findChild<QLineEdit *>();
        ASSERT_NE(pclEdit, nullptr);
        const QString clstrShown = pclBox->text();
        if (InError(pclBox))
        {
          ++iInError;
          EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red)) << clstrShown.toStdString();
          if (pclDialog)
          {
            QAbstractButton *pclOk = OkButton(pclDialog);
            ASSERT_NE(pclOk, nullptr);
            pclOk->click();
            EXPECT_NE(pclDialog->result(), QDialog::Accepted) << "Ok took " << clstrShown.toStdString();
            pclDialog->setResult(QDialog::Rejected);
            pclDialog->show();
            pclBox->setFocus();
            QTest::keyClick(pclBox, Qt::Key_Return);
            EXPECT_NE(pclDialog->result(), QDialog::Accepted) << "Return took " << clstrShown.toStdString();
          }
          // Still as typed and in error: nothing replaced it.
          EXPECT_EQ(pclBox->text(), clstrShown);
          EXPECT_TRUE(InError(pclBox));
        }
        else
        {
          // The value the dialog reads is the one shown.
          const double dHeld = Value(pclBox);
          pclBox->interpretText();
          EXPECT_DOUBLE_EQ(Value(pclBox), dHeld) << clstrShown.toStdString();
          EXPECT_EQ(pclBox->text(), clstrShown);
          EXPECT_NE(pclEdit->palette().color(QPalette::Text), QColor(Qt::red)) << clstrShown.toStdString();
        }
        // Mended for the next entry.
        pclBox->setFocus();
        pclBox->selectAll();
        QTest::keyClicks(pclBox, clstrGood);
        EXPECT_FALSE(InError(pclBox)) << pclBox->text().toStdString();
      }
    }
    // Nothing in error: each dialog's Ok takes its values.
    clMessages.clear();
    for (const auto &clWindow : m_clWindows)
      if (auto *pclDialog = qobject_cast<QDialog *>(clWindow.second))
      {
        SCOPED_TRACE(clWindow.first.toStdString());
        for (const StructField &stField : Fields(clWindow.first, pclDialog))
          EXPECT_FALSE(InError(stField.pclBox)) << stField.clstrName.toStdString();
        pclDialog->setResult(QDialog::Rejected);
        pclDialog->show();
        QAbstractButton *pclOk = OkButton(pclDialog);
        ASSERT_NE(pclOk, nullptr);
        pclOk->click();
        EXPECT_EQ(pclDialog->result(), QDialog::Accepted) << clMessages.join(QLatin1Char('\n')).toStdString();
        ++iDialogs;
      }
  }
  CDialogSeam::Set_Handlers(stPrevious);
  // extra settings, settings, location settings, RSSI range, range tool, SNR, time: in both languages.
  EXPECT_EQ(iDialogs, 14);
  EXPECT_GT(iInError, 0);
}

// A field in error on a tab page that the operator then put behind another
// (the page hides its fields): every Ok that takes numbers still refuses it,
// brings its page forward with the field focused and its text as typed.
TEST_F(NumberFieldsTest, AFieldInErrorOnAPageBehindAnotherIsRefused)
{
  QStringList clMessages;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnMessage = [&clMessages](QWidget *, QMessageBox::Icon, const QString &clstrTitle,
                                       const QString &clstrText, QMessageBox::StandardButtons)
  {
    clMessages.append(clstrTitle + QStringLiteral(": ") + clstrText);
    return QMessageBox::Ok;
  };
  stHandlers.fnExec = [](QDialog &) { return int(QDialog::Rejected); };
  const CDialogSeam::StructHandlers stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  const QLocale aclLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  int iRefused = 0;
  QSet<QString> clstrlDialogs;
  for (const QLocale &clLocale : aclLocales)
  {
    QLocale::setDefault(clLocale);
    m_clWindows.clear();
    std::vector<std::unique_ptr<QWidget>> clKeep;
    AllFields(clKeep);
    for (const auto &clWindow : m_clWindows)
    {
      auto *pclDialog = qobject_cast<QDialog *>(clWindow.second);
      if (pclDialog == nullptr)
        continue;
      for (QTabWidget *pclTabs : pclDialog->findChildren<QTabWidget *>())
        for (int iPage = 0; iPage < pclTabs->count(); ++iPage)
          for (const StructField &stFound : Fields(clWindow.first, pclTabs->widget(iPage)))
          {
            QAbstractSpinBox *pclBox = stFound.pclBox;
            for (QWidget *pclWidget = pclBox; pclWidget != nullptr; pclWidget = pclWidget->parentWidget())
              pclWidget->setEnabled(true);
            const StructField stField = Describe(clWindow.first, pclBox);
            const QString clstrGood = pclBox->text();
            // A mark in a whole-number field ("1,5", the lowest whole number
            // and a half), and an emptied field.
            const qint64 llLow = qint64(std::max(1.0, std::ceil(stField.dMin)));
            QStringList clstrlTyped = {QString()};
            if (stField.iDecimals == 0)
              clstrlTyped.prepend(QString::number(llLow) + QStringLiteral(",5"));
            for (const QString &clstrTyped : std::as_const(clstrlTyped))
            {
              pclDialog->setResult(QDialog::Rejected);
              pclDialog->show();
              pclTabs->setCurrentIndex(iPage);
              SCOPED_TRACE((clLocale.name() + QLatin1Char(' ') + stField.clstrName + QStringLiteral(": \"") +
                            clstrTyped + QLatin1Char('"'))
                               .toStdString());
              pclBox->setFocus();
              pclBox->selectAll();
              if (clstrTyped.isEmpty())
                QTest::keyClick(pclBox, Qt::Key_Backspace);
              else
                QTest::keyClicks(pclBox, clstrTyped);
              ASSERT_TRUE(InError(pclBox)) << pclBox->text().toStdString();
              const QString clstrShown = pclBox->text();
              QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
              QCoreApplication::sendEvent(pclBox, &clLeave);
              // Another page in front: this one and its field hidden.
              pclTabs->setCurrentIndex((iPage + 1) % pclTabs->count());
              EXPECT_FALSE(pclBox->isVisible());
              EXPECT_EQ(pclBox->text(), clstrShown) << "hiding the page changed the text";
              clMessages.clear();
              QAbstractButton *pclOk = OkButton(pclDialog);
              ASSERT_NE(pclOk, nullptr);
              pclOk->click();
              EXPECT_NE(pclDialog->result(), QDialog::Accepted) << "Ok took " << clstrShown.toStdString();
              EXPECT_EQ(pclTabs->currentIndex(), iPage) << "the field's page was not brought forward";
              QWidget *pclFocus = pclDialog->focusWidget();
              EXPECT_TRUE(pclFocus == pclBox || (pclFocus != nullptr && pclFocus->parentWidget() == pclBox))
                  << (pclFocus ? pclFocus->metaObject()->className() : "no focus");
              EXPECT_EQ(pclBox->text(), clstrShown);
              EXPECT_TRUE(InError(pclBox));
              ++iRefused;
              clstrlDialogs.insert(clWindow.first);
              // Mended for the next field.
              pclBox->setFocus();
              pclBox->selectAll();
              QTest::keyClicks(pclBox, clstrGood);
              EXPECT_FALSE(InError(pclBox)) << pclBox->text().toStdString();
            }
          }
    }
  }
  CDialogSeam::Set_Handlers(stPrevious);
  // The dialogs with pages: the extra settings, the settings, the location settings.
  EXPECT_EQ(clstrlDialogs.size(), 3) << QStringList(clstrlDialogs.values()).join(QLatin1Char(',')).toStdString();
  EXPECT_GT(iRefused, 10);
}

// The RSSI range dialog: Return in a field presses Ok, which takes the
// values typed; Return on a field in error presses nothing.
TEST_F(NumberFieldsTest, RssiRangeReturnPressesOk)
{
  QDlgRssiRange clDialog;
  clDialog.lReferenceLevel = -20;
  clDialog.lRange = 60;
  clDialog.show();
  auto *pclRange = qobject_cast<QShownSpinBox *>(clDialog.Widget(QDlgRssiRange::RssiSlot_Range));
  ASSERT_NE(pclRange, nullptr);
  pclRange->setFocus();
  pclRange->selectAll();
  QTest::keyClicks(pclRange, QStringLiteral("1,5"));
  QTest::keyClick(pclRange, Qt::Key_Return);
  EXPECT_NE(clDialog.result(), QDialog::Accepted);
  EXPECT_EQ(pclRange->text(), QStringLiteral("1,5"));
  pclRange->selectAll();
  QTest::keyClicks(pclRange, QStringLiteral("45"));
  QTest::keyClick(pclRange, Qt::Key_Return);
  EXPECT_EQ(clDialog.result(), QDialog::Accepted);
  EXPECT_EQ(clDialog.lRange, 45);
}

// Every whole-number spin box of these windows is one that keeps a decimal
// mark (a plain QSpinBox drops it, or takes it for a digit group).
TEST_F(NumberFieldsTest, EveryWholeNumberFieldReadsTheSameWay)
{
  std::vector<std::unique_ptr<QWidget>> clKeep;
  const QList<StructField> clFields = AllFields(clKeep);
  // The network address dialog (the location's server port) too.
  auto *pclAddress = new CDlgNetworkAddress;
  pclAddress->clstrAddress = QStringLiteral("TCPSERVER:50394");
  clKeep.emplace_back(pclAddress);
  pclAddress->show();
  m_clWindows.append({QStringLiteral("network address"), pclAddress});
  for (const auto &clWindow : m_clWindows)
    NumberFieldTest::ExpectOneReader(clWindow.second, clWindow.first);
  for (const StructField &stField : clFields)
    if (qobject_cast<QSpinBox *>(stField.pclBox))
    {
      EXPECT_NE(qobject_cast<QShownSpinBox *>(stField.pclBox), nullptr) << stField.clstrName.toStdString();
    }
    else if (qobject_cast<QDoubleSpinBox *>(stField.pclBox))
    {
      EXPECT_NE(qobject_cast<QShownDoubleSpinBox *>(stField.pclBox), nullptr) << stField.clstrName.toStdString();
    }
}

// The settings dialog's minimum bandwidth places digits into the groups of
// "99 MHz 999 kHz 999 Hz"; a mark (either, in both languages) ends the group
// it is typed in and the digits after it fill the next groups from the left.
TEST_F(NumberFieldsTest, BandwidthGroupsTakeEitherMark)
{
  struct StructCase
  {
    int iCursor; // -1: the whole text selected
    const char *pszWhole;
    const char *pszFraction;
    qint32 lWanted; // Hz
  };
  // Positions of the MHz, kHz and Hz groups in the shown text.
  // A digit past the Hz group (a fraction of a Hz) has no place: the field
  // shows in error and the dialog refuses it (-1); the mark alone ends the
  // Hz group.
  const StructCase astCases[] = {
      {-1, "1", "5", 1500000},       {0, "1", "5", 1500000}, {0, "1", "25", 1250000}, {-1, "2", "0005", 2000500},
      {0, "99", "999999", 99999999}, {7, "12", "5", 12500},  {7, "999", "9", 999900}, {15, "7", "", 10007},
      {-1, "", "5", 500000},         {15, "7", "5", -1},     {15, "250", "0", -1},    {7, "1", "0005", -1},
      {-1, "99", "9999995", -1},
  };
  const QLocale aclLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  for (const QLocale &clLocale : aclLocales)
  {
    QLocale::setDefault(clLocale);
    QDlgSettings clSettings;
    clSettings.show();
    auto *pclEdit = qobject_cast<QLineEdit *>(clSettings.Widget(QDlgSettings::Slot_CarrierBandwidth));
    ASSERT_NE(pclEdit, nullptr);
    ASSERT_FALSE(pclEdit->inputMask().isEmpty());
    for (const StructCase &stCase : astCases)
      for (const char *pszMark : {",", "."})
        for (const bool bPaste : {false, true})
        {
          const QString clstrTyped =
              QLatin1String(stCase.pszWhole) + QLatin1String(pszMark) + QLatin1String(stCase.pszFraction);
          SCOPED_TRACE((clLocale.name() + QStringLiteral(" at ") + QString::number(stCase.iCursor) +
                        (bPaste ? QStringLiteral(" pasted: ") : QStringLiteral(" typed: ")) + clstrTyped)
                           .toStdString());
          pclEdit->setText(QDlgSettings::FormatBandwidth(10000));
          pclEdit->setFocus();
          if (stCase.iCursor < 0)
            pclEdit->selectAll();
          else
            pclEdit->setCursorPosition(stCase.iCursor);
          if (bPaste)
          {
            QGuiApplication::clipboard()->setText(clstrTyped);
            QTest::keySequence(pclEdit, QKeySequence::Paste);
          }
          else
            QTest::keyClicks(pclEdit, clstrTyped);
          QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
          QCoreApplication::sendEvent(pclEdit, &clLeave);
          EXPECT_EQ(Shown_GroupsInError(pclEdit), stCase.lWanted < 0) << pclEdit->text().toStdString();
          if (stCase.lWanted < 0)
          {
            EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
          }
          clSettings.stSettings.lCarrierMinBandwidth = -1;
          EXPECT_EQ(clSettings.ReadSettingsFromWidgets(), stCase.lWanted > 0) << pclEdit->text().toStdString();
          if (stCase.lWanted > 0)
          {
            EXPECT_EQ(clSettings.stSettings.lCarrierMinBandwidth, stCase.lWanted) << pclEdit->text().toStdString();
          }
        }
    // An edit of the text ends the error.
    QTest::keyClick(pclEdit, Qt::Key_Backspace);
    EXPECT_FALSE(Shown_GroupsInError(pclEdit));
    EXPECT_NE(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
  }
}

// The same groups take a mark dropped onto them or pasted from the field's
// own menu, as if typed.
TEST_F(NumberFieldsTest, BandwidthGroupsTakeAMarkDroppedOrPastedFromTheMenu)
{
  const QLocale aclLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  for (const QLocale &clLocale : aclLocales)
  {
    QLocale::setDefault(clLocale);
    QDlgSettings clSettings;
    clSettings.show();
    auto *pclEdit = qobject_cast<QLineEdit *>(clSettings.Widget(QDlgSettings::Slot_CarrierBandwidth));
    ASSERT_NE(pclEdit, nullptr);
    for (const char *pszMark : {",", "."})
      for (const bool bDrop : {true, false})
      {
        const QString clstrText = QLatin1Char('1') + QLatin1String(pszMark) + QLatin1Char('5');
        SCOPED_TRACE((clLocale.name() + (bDrop ? QStringLiteral(" dropped ") : QStringLiteral(" menu ")) + clstrText)
                         .toStdString());
        pclEdit->setText(QDlgSettings::FormatBandwidth(10000));
        pclEdit->setFocus();
        pclEdit->setCursorPosition(0);
        // Left of the centred text: its first place.
        const QPoint clAt(1, pclEdit->height() / 2);
        if (bDrop)
        {
          QMimeData clData;
          clData.setText(clstrText);
          QDragEnterEvent clEnter(clAt, Qt::CopyAction, &clData, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(pclEdit, &clEnter);
          QDragMoveEvent clMove(clAt, Qt::CopyAction, &clData, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(pclEdit, &clMove);
          QDropEvent clDrop(QPointF(clAt), Qt::CopyAction, &clData, Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(pclEdit, &clDrop);
        }
        else
        {
          QGuiApplication::clipboard()->setText(clstrText);
          QContextMenuEvent clMenuEvent(QContextMenuEvent::Mouse, clAt, pclEdit->mapToGlobal(clAt));
          QCoreApplication::sendEvent(pclEdit, &clMenuEvent);
          QMenu *pclMenu = nullptr;
          for (QWidget *pclTop : QApplication::topLevelWidgets())
            if (auto *pclFound = qobject_cast<QMenu *>(pclTop); pclFound && pclFound->isVisible())
              pclMenu = pclFound;
          ASSERT_NE(pclMenu, nullptr);
          // The entry the operator reads as Paste.
          QAction *pclPaste = nullptr;
          for (QAction *pclAction : pclMenu->actions())
            if (pclAction->text().startsWith(QLineEdit::tr("&Paste")))
              pclPaste = pclAction;
          ASSERT_NE(pclPaste, nullptr);
          ASSERT_TRUE(pclPaste->isEnabled());
          pclPaste->trigger();
          pclMenu->close();
        }
        clSettings.stSettings.lCarrierMinBandwidth = -1;
        EXPECT_TRUE(clSettings.ReadSettingsFromWidgets()) << pclEdit->text().toStdString();
        EXPECT_EQ(clSettings.stSettings.lCarrierMinBandwidth, 1500000) << pclEdit->text().toStdString();
      }
  }
}

// The job editor's typed lists (bandwidth, gain, attenuator) take either
// mark as the decimal point too, in both languages.
TEST(NumberFieldsLists, TypedListEntriesTakeEitherMark)
{
  const QLocale aclLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};
  for (const QLocale &clLocale : aclLocales)
    for (const char *pszMark : {",", "."})
    {
      SCOPED_TRACE((clLocale.name() + QLatin1Char(' ') + QLatin1String(pszMark)).toStdString());
      const QString clstrMark = QLatin1String(pszMark);
      EXPECT_DOUBLE_EQ(EditJobRules::ParseFrequency(QLatin1Char('1') + clstrMark + QStringLiteral("5 MHz"), clLocale),
                       1.5e6);
      EXPECT_DOUBLE_EQ(
          EditJobRules::ParseFrequency(QStringLiteral("99") + clstrMark + QStringLiteral("5MHz"), clLocale), 99.5e6);
      bool bUnit = false;
      EXPECT_DOUBLE_EQ(
          EditJobRules::ParseDecibel(QLatin1Char('1') + clstrMark + QStringLiteral("5 dB"), &bUnit, clLocale), 1.5);
      EXPECT_TRUE(bUnit);
      EXPECT_DOUBLE_EQ(
          EditJobRules::ParseDecibel(QStringLiteral("-1") + clstrMark + QLatin1Char('5'), &bUnit, clLocale), -1.5);
    }
}
} // namespace
} // namespace number_fields_cpp

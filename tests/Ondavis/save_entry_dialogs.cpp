// The preset and event save dialogs, offscreen: (list, entry, typed name,
// answers) give the list the caller gets back and the boxes shown, answered
// through the dialog seam.
#include "../OndavisRecord/QtPrint.h"
#include "CDialogSeam.h"
#include "QDialog/DlgSaveEvent.h"
#include "QDialog/DlgSavePreSet.h"
#include "WidgetPaintWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace save_entry_dialogs_cpp
{

namespace
{
// The answer columns below use these two as the operator's button presses: Yes carries the save
// through, Abort drops it and leaves the list as it was handed in.
constexpr auto Yes = QMessageBox::Yes;
constexpr auto Abort = QMessageBox::Abort;

// Answers the boxes from a list and notes "title: text" of each.
class SaveDialogTest : public ::testing::Test
{
protected:
  // Installs the scripted answers for one test. The lambda holds this fixture's address, so the
  // handlers must be put back in TearDown before the fixture is destroyed.
  void SetUp() override
  {
    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon, const QString &clstrTitle, const QString &clstrText,
                                  QMessageBox::StandardButtons eButtons)
    {
      // Every box is noted before it is answered, so a box that a row did not expect shows up as a
      // difference in m_clBoxes.
      m_clBoxes.append(clstrTitle + QStringLiteral(": ") + clstrText);
      // With no scripted answer left, a box that offers Ok gets Ok, which is how the plain error
      // boxes are closed. Any other box gets Abort, so an unexpected question ends in a refused
      // save and not in an overwrite.
      if (m_clAnswers.isEmpty())
        return eButtons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Abort;
      return m_clAnswers.takeFirst();
    };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  void TearDown() override { CDialogSeam::Set_Handlers(m_stPrevious); }

  // Boxes in the order they appeared. The fixture lives for a whole test, so the table loops clear
  // this list at the start of each row.
  QStringList m_clBoxes;
  // Taken from the front, one per box, so the order must follow the order of the questions.
  QList<QMessageBox::StandardButton> m_clAnswers;
  CDialogSeam::StructHandlers m_stPrevious;
};

// ---- presets ----

StructRecordPreset Preset(const char *pszName, quint64 ullFrequency, quint32 ulOptions = 1)
{
  StructRecordPreset st;
  // The last byte of szName is never written here, so the terminator of a name that fills the
  // field comes from the struct's own initial state. Shorter names are padded with zeros by
  // strncpy.
  std::strncpy(st.szName, pszName, sizeof(st.szName) - 1);
  st.ulOptions = ulOptions;
  st.ullCenterFrequency = ullFrequency;
  // Bandwidth and gain are the same for all presets built here, so besides the name only frequency
  // and options set two of them apart.
  st.ullBandwidth = 1000000;
  st.sSdrGain = 10;
  return st;
}

// Flattens a list to "name@frequency" strings. One comparison then covers the count, the order,
// the names and whose data an entry carries after a replace.
QStringList Names(const QList<StructRecordPreset> &clList)
{
  QStringList clNames;
  for (const StructRecordPreset &st : clList)
    clNames.append(QString::fromUtf8(st.szName) + QLatin1Char('@') + QString::number(st.ullCenterFrequency));
  return clNames;
}

QList<StructRecordPreset> PresetList(int iCount)
{
  QList<StructRecordPreset> clList;
  // Entry i is "P<i>" at 1000 + i, for example P10@1010. The frequencies differ, so no two entries
  // of a list are similar to each other, and a row picks the entry it collides with by its
  // frequency.
  for (int i = 0; i < iCount; ++i)
    clList.append(Preset(QStringLiteral("P%1").arg(i).toUtf8().constData(), quint64(1000 + i)));
  return clList;
}

QStringList PresetNames(int iCount)
{
  return Names(PresetList(iCount));
}

// One row: the inputs down to clAnswers, then the expected boxes, outcome and list. A refused row
// leaves clResult empty, because the loop then compares with clList instead.
struct StructPresetCase
{
  const char *pszWhat;
  QList<StructRecordPreset> clList;
  StructRecordPreset stEntry;
  // Bit i shows option box i: 31 shows all five, 0 hides them all.
  quint32 ulAvailable;
  QString clstrTyped;
  QList<QMessageBox::StandardButton> clAnswers;
  QStringList clBoxes;
  bool bAccepted;
  QStringList clResult; // name@frequency; the handed list when not accepted
};

TEST_F(SaveDialogTest, PresetSaveTable)
{
  // U+00E9 takes two bytes in UTF-8, so these 32 characters make 64 bytes. That is one more than
  // the 63 bytes accepted in the ASCII row, which shows that the limit counts bytes and not
  // characters.
  const QString clstrTwoByte32 = QString(32, QChar(0x00E9));
  const QString clstrAscii63(63, QLatin1Char('x'));
  // Full at P0@1000 to P31@1031: one more entry is refused, but a replace still has to work.
  QList<StructRecordPreset> clFull = PresetList(32);
  // Similarity is looked at before the name. In "similar A named B" the entry at 1001 matches
  // P1@1001 while P3 is typed: one "Double entry" question comes and no "Replace entry". After
  // Yes, P3@1001 takes place 1 and the old P3@1003 is dropped, so four entries become three. A
  // replace keeps its position, which the mid(4) and mid(11) results check: places 0 to 2, the new
  // entry, then places 4 to 31.
  const QList<StructPresetCase> clCases = {
      {"empty name", PresetList(2), Preset("", 5), 31, QString(), {}, {"Error: Please set name!"}, false, {}},
      {"32 two-byte characters",
       PresetList(2),
       Preset("", 5),
       31,
       clstrTwoByte32,
       {},
       {"Error: The Name is to long!"},
       false,
       {}},
      {"63 ASCII characters",
       PresetList(1),
       Preset("", 5),
       31,
       clstrAscii63,
       {},
       {},
       true,
       PresetNames(1) << clstrAscii63 + QStringLiteral("@5")},
      {"nothing to restore",
       PresetList(1),
       Preset("", 5, 0),
       31,
       "N",
       {},
       {"Error: No data is to restore in this pre-set!"},
       false,
       {}},
      {"a hidden ticked box counts", PresetList(1), Preset("", 5, 4), 0, "N", {}, {}, true, PresetNames(1) << "N@5"},
      {"new name appended", PresetList(2), Preset("", 5), 31, "New", {}, {}, true, PresetNames(2) << "New@5"},
      {"limit of 32",
       clFull,
       Preset("", 5),
       31,
       "New",
       {},
       {"Error: The maximum number of 32 entries cannot be exceeded!"},
       false,
       {}},
      {"same name in other case replaces at 32",
       clFull,
       Preset("", 5),
       31,
       "p3",
       {Yes},
       {"Replace entry: Should the entry with the same name be replaced?"},
       true,
       PresetNames(3) << "p3@5" << PresetNames(32).mid(4)},
      {"replace refused",
       PresetList(4),
       Preset("", 5),
       31,
       "P3",
       {Abort},
       {"Replace entry: Should the entry with the same name be replaced?"},
       false,
       {}},
      {"similar entry overwritten at 32 without the limit",
       clFull,
       Preset("", 1010),
       31,
       "Other",
       {Yes},
       {"Double entry: Similar entry with name 'P10' already exists, save anyway?"},
       true,
       PresetNames(10) << "Other@1010" << PresetNames(32).mid(11)},
      {"similar A named B: the other B goes",
       PresetList(4),
       Preset("", 1001),
       31,
       "P3",
       {Yes},
       {"Double entry: Similar entry with name 'P1' already exists, save anyway?"},
       true,
       QStringList{"P0@1000", "P3@1001", "P2@1002"}},
      {"similar A named a: in place",
       PresetList(3),
       Preset("", 1001),
       31,
       "p1",
       {Yes},
       {"Double entry: Similar entry with name 'P1' already exists, save anyway?"},
       true,
       QStringList{"P0@1000", "p1@1001", "P2@1002"}},
      {"double entry refused",
       PresetList(3),
       Preset("", 1001),
       31,
       "Z",
       {Abort},
       {"Double entry: Similar entry with name 'P1' already exists, save anyway?"},
       false,
       {}},
      {"names equal in any script's case",
       {Preset("\xC3\x84rger", 7)},
       Preset("", 5),
       31,
       "\xC3\xA4RGER",
       {Yes},
       {"Replace entry: Should the entry with the same name be replaced?"},
       true,
       QStringList{"\xC3\xA4RGER@5"}},
      {"the similar name shown as typed",
       {Preset("<b>x</b>", 9)},
       Preset("", 9),
       31,
       "y",
       {Abort},
       {"Double entry: Similar entry with name '<b>x</b>' already exists, save anyway?"},
       false,
       {}},
  };
  for (const StructPresetCase &st : clCases)
  {
    // Puts the row's description into each failure message, since all rows share the same lines.
    SCOPED_TRACE(st.pszWhat);
    m_clBoxes.clear();
    m_clAnswers = st.clAnswers;
    // A new dialog for each row, so neither the result nor the typed text of one row reaches the
    // next.
    auto pclDialog = std::make_unique<QDlgSavePreSet>(nullptr);
    // The dialog takes its inputs through public members. They are set before show, and the
    // controls are fetched after it.
    pclDialog->clPresets = st.clList;
    pclDialog->stPreset = st.stEntry;
    pclDialog->ulAvailable = st.ulAvailable;
    pclDialog->show();
    auto *pclName = qobject_cast<QLineEdit *>(pclDialog->Widget(QDlgSavePreSet::PresetSlot_Name));
    // The next line dereferences the pointer. A failure here ends the whole test, not just this
    // row.
    ASSERT_NE(pclName, nullptr);
    pclName->setText(st.clstrTyped);
    // Runs the save step directly. The boxes are answered inside the call by fnMessage, so result
    // and list are final when it returns.
    pclDialog->Raw_Button_Save();
    EXPECT_EQ(m_clBoxes, st.clBoxes);
    EXPECT_EQ(pclDialog->result() == QDialog::Accepted, st.bAccepted);
    // A refused save must leave the list exactly as it was handed in, so that case compares with
    // the input.
    EXPECT_EQ(Names(pclDialog->clPresets), st.bAccepted ? st.clResult : Names(st.clList));
    // An answer left over means that an expected question never came.
    EXPECT_TRUE(m_clAnswers.isEmpty());
  }
}

TEST_F(SaveDialogTest, PresetBoxesFollowOptionsAndMask)
{
  auto pclDialog = std::make_unique<QDlgSavePreSet>(nullptr);
  // Options 1 and 8 tick boxes 0 and 3, while the mask 1 | 2 shows boxes 0 and 1. This gives one
  // box of each kind: ticked and shown, only shown, only ticked, and neither.
  pclDialog->stPreset = Preset("Name", 1, 1 | 8);
  pclDialog->ulAvailable = 1 | 2;
  pclDialog->show();
  auto *pclName = qobject_cast<QLineEdit *>(pclDialog->Widget(QDlgSavePreSet::PresetSlot_Name));
  ASSERT_NE(pclName, nullptr);
  EXPECT_EQ(pclName->text(), QStringLiteral("Name"));
  // This cap counts characters. A name of multi-byte characters can pass it and still be too long
  // in bytes, so saving has its own length check.
  EXPECT_EQ(pclName->maxLength(), 63);
  const bool abTicked[] = {true, false, false, true, false};
  const bool abShown[] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i)
  {
    // The five boxes have consecutive slots from PresetSlot_RestoreFrequency on, in the order of
    // the option bits. A slot put between them would break this index.
    auto *pclBox = qobject_cast<QCheckBox *>(pclDialog->Widget(QDlgSavePreSet::PresetSlot_RestoreFrequency + i));
    ASSERT_NE(pclBox, nullptr);
    EXPECT_EQ(pclBox->isChecked(), abTicked[i]) << i;
    // isHidden tells whether the box itself was hidden. isVisible would also depend on its parents
    // being shown.
    EXPECT_EQ(!pclBox->isHidden(), abShown[i]) << i;
  }
  // Untick the visible one: the hidden ticked attenuator box still counts.
  qobject_cast<QCheckBox *>(pclDialog->Widget(QDlgSavePreSet::PresetSlot_RestoreFrequency))->setChecked(false);
  pclDialog->Raw_Button_Save();
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  ASSERT_EQ(pclDialog->clPresets.size(), 1);
  // Bit 1 is gone with the unticked box and bit 8 stays, so 9 becomes 8. The mask decides what is
  // shown, not what is saved.
  EXPECT_EQ(pclDialog->clPresets.at(0).ulOptions, 8u);
}

TEST(PresetSimilarity, ComparesOnlyWhatTheOptionsRestore)
{
  // With options 1 | 4 some fields are restored and others, such as the attenuator, are not. Only
  // a difference in a restored field, or in the options themselves, makes two presets dissimilar.
  // The name and the FFT handle do not count.
  const StructRecordPreset stBase = Preset("A", 100, 1 | 4);
  struct StructCase
  {
    const char *pszWhat;
    std::function<void(StructRecordPreset &)> fnChange;
    bool bSimilar;
  };
  const StructCase astCases[] = {
      {"name", [](StructRecordPreset &st) { st.szName[0] = 'Z'; }, true},
      {"FFT handle", [](StructRecordPreset &st) { st.usFftHandle = 3; }, true},
      {"attenuator not restored", [](StructRecordPreset &st) { st.sAttenuator = 5; }, true},
      {"receiver not restored", [](StructRecordPreset &st) { st.ucSdrStream = 2; }, true},
      {"centre frequency", [](StructRecordPreset &st) { st.ullCenterFrequency = 101; }, false},
      {"FFT bandwidth", [](StructRecordPreset &st) { st.fFftBandwidth = 0.5f; }, false},
      {"FFT bit map", [](StructRecordPreset &st) { st.ucFftBitMap = 1; }, false},
      {"gain", [](StructRecordPreset &st) { st.sSdrGain = 11; }, false},
      {"options", [](StructRecordPreset &st) { st.ulOptions = 1; }, false},
  };
  for (const StructCase &st : astCases)
  {
    // A fresh copy for each row, so exactly one field differs from stBase.
    StructRecordPreset stOther = stBase;
    st.fnChange(stOther);
    // The first entry differs in frequency and options and must never match. A hit is therefore
    // index 1, and index 0 would show a comparison that is too loose.
    const QList<StructRecordPreset> clList = {Preset("X", 1), stOther};
    EXPECT_EQ(QDlgSavePreSet::Raw_PresetList_IndexOf(clList, stBase), st.bSimilar ? 1 : -1) << st.pszWhat;
  }
}

// ---- events ----

StructSearchEventData Event(const char *pszName, float fToleranceY)
{
  StructSearchEventData st;
  std::strncpy(st.stSettings.szName, pszName, sizeof(st.stSettings.szName) - 1);
  // This tolerance does for events what the frequency does for presets: it is the value that tells
  // them apart when the dialog looks for a similar entry.
  st.stSettings.UpperLine_ToleranceY = fToleranceY;
  return st;
}

QStringList Names(const QList<StructSearchEventData> &clList)
{
  QStringList clNames;
  for (const StructSearchEventData &st : clList)
    clNames.append(QString::fromUtf8(st.stSettings.szName) + QLatin1Char('@') +
                   QString::number(st.stSettings.UpperLine_ToleranceY));
  return clNames;
}

QList<StructSearchEventData> EventList(int iCount)
{
  QList<StructSearchEventData> clList;
  // Gives E0@10, E1@11 and so on. Small whole floats print without a fraction, so the expected
  // strings stay simple.
  for (int i = 0; i < iCount; ++i)
    clList.append(Event(QStringLiteral("E%1").arg(i).toUtf8().constData(), float(10 + i)));
  return clList;
}

struct StructEventCase
{
  const char *pszWhat;
  QList<StructSearchEventData> clList;
  // The entry's tolerance: 5 matches nothing in an EventList, while 11 is similar to E1.
  float fEntryTolerance;
  QString clstrTyped;
  QList<QMessageBox::StandardButton> clAnswers;
  QStringList clBoxes;
  bool bAccepted;
  QStringList clResult;
};

TEST_F(SaveDialogTest, EventSaveTable)
{
  // U+20AC takes three bytes in UTF-8. 64 of them make 192 bytes and are refused, 42 make 126
  // bytes and still fit, though both pass the entry's limit of 127 characters.
  const QString clstrThreeByte64 = QString(64, QChar(0x20AC));
  const QString clstrThreeByte42 = QString(42, QChar(0x20AC));
  // Unlike the preset dialog, names here are the same only up to ASCII case: "e1" replaces E1, but
  // a small a-umlaut is saved beside a capital one. In "similar A named B" tolerance 11 matches E1
  // while E2 is typed, so E2@11 takes the place of E1 and the old E2@12 goes.
  const QList<StructEventCase> clCases = {
      {"empty name", EventList(1), 5, QString(), {}, {"Error: Please set name!"}, false, {}},
      {"192 bytes", EventList(1), 5, clstrThreeByte64, {}, {"Error: The Name is to long!"}, false, {}},
      {"126 bytes", EventList(1), 5, clstrThreeByte42, {}, {}, true, Names(EventList(1)) << clstrThreeByte42 + "@5"},
      {"limit of 32",
       EventList(32),
       5,
       "New",
       {},
       {"Error: The maximum number of 32 entries cannot be exceeded!"},
       false,
       {}},
      {"ASCII case is the same name",
       EventList(2),
       5,
       "e1",
       {Yes},
       {"Replace entry: Should the entry with the same name be replaced?"},
       true,
       QStringList{"E0@10", "e1@5"}},
      {"other letters' case is not",
       {Event("\xC3\x84", 1)},
       5,
       "\xC3\xA4",
       {},
       {},
       true,
       QStringList{"\xC3\x84@1", "\xC3\xA4@5"}},
      {"similar A named B: the other B goes",
       EventList(3),
       11,
       "E2",
       {Yes},
       {"Double entry: Similar entry with name 'E1' already exists, save anyway?"},
       true,
       QStringList{"E0@10", "E2@11"}},
      {"double entry refused",
       EventList(3),
       11,
       "Q",
       {Abort},
       {"Double entry: Similar entry with name 'E1' already exists, save anyway?"},
       false,
       {}},
  };
  for (const StructEventCase &st : clCases)
  {
    SCOPED_TRACE(st.pszWhat);
    m_clBoxes.clear();
    m_clAnswers = st.clAnswers;
    auto pclDialog = std::make_unique<QDlgSaveEvent>(nullptr);
    pclDialog->clEvents = st.clList;
    pclDialog->stEvent = Event("", st.fEntryTolerance);
    pclDialog->show();
    auto *pclName = qobject_cast<QComboBox *>(pclDialog->Widget(QDlgSaveEvent::EventSlot_Name));
    ASSERT_NE(pclName, nullptr);
    // lineEdit() returns null for a combo box that is not editable, so this must hold before the
    // next line.
    ASSERT_TRUE(pclName->isEditable());
    EXPECT_EQ(pclName->lineEdit()->maxLength(), 127);
    pclName->setEditText(st.clstrTyped);
    pclDialog->Raw_Button_Save();
    EXPECT_EQ(m_clBoxes, st.clBoxes);
    EXPECT_EQ(pclDialog->result() == QDialog::Accepted, st.bAccepted);
    EXPECT_EQ(Names(pclDialog->clEvents), st.bAccepted ? st.clResult : Names(st.clList));
  }
}

TEST_F(SaveDialogTest, ANewEventCarriesItsNameAndNoNumbers)
{
  // Each number checked below starts at something other than zero, so a zero after saving proves
  // that the dialog cleared it.
  StructSearchEventData stEntry = Event("Old", 3);
  stEntry.stEventCfg.ulVersion = 2;
  stEntry.stEventCfg.EventCfgNr = 77;
  stEntry.stAssignEvent.ulVersion = 1;
  stEntry.stAssignEvent.AssignEventNr = 5;
  stEntry.stAssignEvent.AddTime = 123456;
  stEntry.stAssignEvent.LocationNr = 9;
  stEntry.stAssignEvent.EventCfgNr = 77;
  stEntry.stAssignEvent.SdrNr = 4;
  stEntry.stAssignEvent.AssignRecordNr = 8;
  auto pclDialog = std::make_unique<QDlgSaveEvent>(nullptr);
  pclDialog->stEvent = stEntry;
  pclDialog->show();
  auto *pclName = qobject_cast<QComboBox *>(pclDialog->Widget(QDlgSaveEvent::EventSlot_Name));
  ASSERT_NE(pclName, nullptr);
  EXPECT_EQ(pclName->currentText(), QStringLiteral("Old"));
  pclName->setEditText(QStringLiteral("Carrier 1"));
  pclDialog->Raw_Button_Save();
  ASSERT_EQ(pclDialog->clEvents.size(), 1);
  // Refers into the dialog's own list, so it holds only while the dialog lives and the list stays
  // unchanged.
  const StructSearchEventData &stSaved = pclDialog->clEvents.at(0);
  EXPECT_STREQ(stSaved.stSettings.szName, "Carrier 1");
  // The typed name goes into both records, the settings and the event configuration. "Old" must
  // remain in neither.
  EXPECT_STREQ(stSaved.stEventCfg.szName, "Carrier 1");
  EXPECT_EQ(stSaved.stEventCfg.EventCfgNr, 0u);
  EXPECT_EQ(stSaved.stAssignEvent.AssignEventNr, 0u);
  EXPECT_EQ(stSaved.stAssignEvent.AddTime, 0);
  EXPECT_EQ(stSaved.stAssignEvent.LocationNr, 0u);
  EXPECT_EQ(stSaved.stAssignEvent.EventCfgNr, 0u);
  EXPECT_EQ(stSaved.stAssignEvent.SdrNr, 0u);
  EXPECT_EQ(stSaved.stAssignEvent.AssignRecordNr, 0u);

  // The two list helpers are static and need no dialog. Without index 1 the list is E0@10, E2@12,
  // which moves E2 to index 1 for the search below.
  QList<StructSearchEventData> clList = EventList(3);
  QDlgSaveEvent::Raw_EventList_Remove(clList, 1);
  EXPECT_EQ(Names(clList), (QStringList{"E0@10", "E2@12"}));
  // The search goes by content and not by name: another name with tolerance 12 is found, the name
  // E0 with tolerance 13 is not.
  EXPECT_EQ(QDlgSaveEvent::Raw_EventList_IndexOf(clList, Event("any name", 12)), 1);
  EXPECT_EQ(QDlgSaveEvent::Raw_EventList_IndexOf(clList, Event("E0", 13)), -1);
}

// With ONDAVIS_SCREENSHOT_DIR set, both dialogs are saved there as PNGs (for
// a look under Xvfb).
TEST_F(SaveDialogTest, Screenshots)
{
  // Skipped and not failed without the variable, so normal runs write no files.
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (clstrDir.isEmpty())
    GTEST_SKIP() << "ONDAVIS_SCREENSHOT_DIR not set";
  QDlgSavePreSet clPreset(nullptr);
  clPreset.stPreset = Preset("FM band", 98000000, 1 | 4);
  // All boxes but the fourth are shown, and of these the first and third are ticked.
  clPreset.ulAvailable = 1 | 2 | 4 | 16;
  clPreset.show();
  EXPECT_TRUE(WidgetPaintWait::Settle(&clPreset)); // laid out as shown; the grab paints it
  // save returns false when the file cannot be written, so the directory must already exist.
  EXPECT_TRUE(clPreset.grab().save(clstrDir + QStringLiteral("/save_preset.png")));
  QDlgSaveEvent clEvent(nullptr);
  clEvent.stEvent = Event("Carrier 1", 3);
  clEvent.show();
  EXPECT_TRUE(WidgetPaintWait::Settle(&clEvent));
  EXPECT_TRUE(clEvent.grab().save(clstrDir + QStringLiteral("/save_event.png")));
}
} // namespace
} // namespace save_entry_dialogs_cpp

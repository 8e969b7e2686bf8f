// The alignment table dialog: which receivers have a table in the recorder's
// settings folder and since when, what imported ".ad" files would add or
// replace (new, newer, older), and per SDR type a merged table written where
// the operator confirms. Loading and merging are static functions over the
// entry list, so they are tested without widgets.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QBrush;
class QColor;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// Display names of the SDR types, index = type (the empty string at 0).
extern const QStringList SdrTypeDisplayNames;

enum EnumAlignEntryState : quint8
{
  AlignEntry_Loaded = 0, // in the recorder's settings folder
  AlignEntry_New = 1,    // only in an imported file
  AlignEntry_Update = 2  // in the folder and with another time in an import
};

// One receiver of one SDR type, as the tree shows it.
struct StructAlignEntry
{
  QString clstrFilePath;
  QString clstrDriver;   // display name of the SDR type
  QString clstrReceiver; // the table name as UTF-8
  QDateTime clAlignTime; // UTC
  EnumAlignEntryState eState = AlignEntry_New;
  bool bFirstOfDriver = false; // its file is the base the save merges into
  QString clstrUpdatePath;     // the import with the other alignment
  QDateTime clUpdateTime;      // invalid without one
};

struct StructAlignSaveImport
{
  QString clstrFilePath;
  QStringList clstrlNames; // each once
};

struct StructAlignSaveDriver
{
  int iSdrType = 0;
  QString clstrBasePath;
  QList<StructAlignSaveImport> clImports;
  QStringList clstrlLeftOut; // unticked new receivers of the base file
};

class QDlgAlignmentCfg : public QDialog
{
  Q_OBJECT
public:
  QDlgAlignmentCfg();
  ~QDlgAlignmentCfg() override;

  // Display name of an SDR type: the list's entry, "Driver <n>" from 5 on.
  static QString Raw_DriverName(int iSdrType);
  // SDR type of a driver item's text; 0 when it names none.
  static int Raw_SdrTypeOfDriver(const QString &clstrDriver);

  // Loads every readable file of clstrFolder (the recorder's settings folder
  // when empty) that matches clstrNameFilter; all entries end as loaded.
  // Returns the errors, one line per file, empty when all loaded.
  static QString Raw_LoadFolder(QList<StructAlignEntry> &clEntries, const QString &clstrFolder,
                                const QString &clstrNameFilter);
  // Loads one file's receivers into the entry list; an error text or empty.
  static QString Raw_LoadFile(QList<StructAlignEntry> &clEntries, const QString &clstrFilePath);

  void Raw_BuildLayout();
  void Raw_BuildTree();
  bool Raw_AddDriverItem(const QStringList &clstrlTexts, const QList<QBrush> &clBackgrounds,
                         const QList<QColor> &clForegrounds);
  bool Raw_AddSdrItem(const QStringList &clstrlTexts, const QList<QBrush> &clBackgrounds,
                      const QList<QColor> &clForegrounds, bool bCheckable, bool bChecked);
  // Writes each SDR type's merged table; an error text or empty.
  QString Raw_SaveToDriverFiles();

  QList<StructAlignEntry> &Entries() { return m_clEntries; }
  QTreeWidget *Tree() const { return m_pclTree; }

public slots:
  void Slot_Button_Reset();
  void Slot_Button_Clear();
  void Slot_Button_Import(QStringList clstrlIniFiles);
  void Slot_Button_Import();
  void Slot_Button_Save();

protected:
  void dragEnterEvent(QDragEnterEvent *pclEvent) override;
  void dropEvent(QDropEvent *pclEvent) override;
  void showEvent(QShowEvent *pclEvent) override;

private:
  static QStringList Raw_AlignmentFiles(const QMimeData *pclData);
  // One text, background and text colour per column, as far as the lists reach.
  void Raw_FillItem(QTreeWidgetItem &clItem, const QStringList &clstrlTexts, const QList<QBrush> &clBackgrounds,
                    const QList<QColor> &clForegrounds) const;
  const StructAlignEntry *Raw_FindEntry(const QString &clstrDriver, const QString &clstrReceiver) const;
  QString Raw_SaveDriver(const StructAlignSaveDriver &stDriver, const QString &clstrSettingsFolder);

  QString m_clstrLabel;
  QList<StructAlignEntry> m_clEntries;
  QString m_clstrImportFolder;
  QTreeWidget *m_pclTree = nullptr;
  QTreeWidgetItem *m_pclLastDriver = nullptr;
  QTreeWidgetItem *m_pclLastSdr = nullptr;
  QVBoxLayout *m_pclMainLayout = nullptr;
};

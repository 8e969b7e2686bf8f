// Where the programs of the system keep the recorder's settings and measurement
// files. Every program (viewer, recorder, control program, drivers) computes the
// same folders, so the viewer and the control program find the recorder's files
// on the same PC.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

class QOndavisBasic : public QObject
{
  Q_OBJECT
public:
  // Alignment-table file names, index = device type carried by a table
  // (0: none, 1 LimeMini, 2 LimeUsb, 3 RTL-SDR, 4 Airspy). The unused entries
  // stay so that the indexes keep their meaning.
  static const QStringList clAlignmentFileNames;
  // The entry of clAlignmentFileNames at iIndex; empty for 0 and beyond the list.
  static QString GetAlignmentFileName(int iIndex);

  // Settings folder of the running program: <config>/<organisation>/<program>.
  // With bCreate the folder is created, falling back to the writable
  // configuration location when the preferred one cannot be used.
  static QString GetSettingsFolder(bool bCreate);
  // Full path of clstrFileName in the recorder's settings folder (the settings
  // folder with the program's name replaced by "OndavisRecord"); the folder
  // itself, without a trailing "/", for an empty name. Empty when unknown.
  static QString GetSettingsFile(const QString &clstrFileName);
  // [Record] RecordPath of the recorder's "ondavislocation.ini", or empty.
  static QString GetRecordPath();
  // <data>/<organisation>/recordPath, created when missing; empty when unknown.
  static QString GetDefaultRecordPath();
  // The file QSettings(organisation, application) keeps for the user:
  // <config>/<organisation>/<application>.conf.
  static QString GetUserSettingsFile(const QString &clstrOrganisation, const QString &clstrApplication);
  // Empty when clstrPath names a regular file or nothing at all; otherwise
  // why it cannot be a settings file (a folder, a FIFO, a device). QSettings
  // reads nothing from a folder and blocks for ever in open() on a FIFO, so
  // every settings file is checked before QSettings opens it.
  static QString CheckSettingsFile(const QString &clstrPath);
  // QSettings in INI format on clstrPath once CheckSettingsFile passed; null
  // with clstrError otherwise. A file that begins with a UTF-8 byte-order
  // mark is read past it (from a private copy: for reading only).
  static std::unique_ptr<QSettings> OpenSettingsFile(const QString &clstrPath, QString &clstrError);
  // clData without a leading UTF-8 byte-order mark.
  static QByteArray Raw_Without_Bom(const QByteArray &clData);
  // Makes clstrPath end in the organisation's folder and clstrName's folder.
  static void Raw_AppendOrgAppPath(QString &clstrPath, const QString &clstrName);
};

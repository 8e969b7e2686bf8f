// The settings of one location (one recorder PC), kept in "ondavislocation.ini"
// in the recorder's settings folder: the location's name, the receiver search,
// receivers configured by hand, how measurement files are stored and where the
// recorder serves a viewer. The recorder loads and applies them; the viewer
// edits a copy received from its recorder and sends it back.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class QSettings;

// A receiver that a search cannot find, configured by hand.
struct StructSdrEntry
{
  QString clstrDriver;  // "SdrDriver_%1"
  QString clstrConnect; // "SdrConnect_%1", e.g. a "TCP:" address
  qint32 iReserved = 0; // not stored; 0 in every entry made
  quint32 ulIndex = 0;  // "SdrIndex_%1"; loading keeps the low 8 bits
};

// The receiver address a network driver reads from an entry's connection:
// "host:port" as written is a TCP address, so "TCP:" goes in front unless the
// text begins with it (either case).
QString SdrEntry_ConnectAddress(const QString &clstrConnect);

class CLocalSettings : public QObject
{
  Q_OBJECT
public:
  CLocalSettings();
  ~CLocalSettings() override;
  CLocalSettings &operator=(const CLocalSettings &clOther);

  // Reads and checks every value from an INI-format settings object. Values that
  // can be corrected are corrected and reported in clstrError, and true is
  // returned; false when the file cannot be used (clstrError says why). The
  // object changes only when true is returned. clstrError is never cleared:
  // each problem replaces the text before it, so the last one is left.
  bool Load(QSettings *pclSettings, QString &clstrError);
  // Writes every value and syncs. False with clstrError when there is no
  // settings object or the file could not be written.
  bool Save(QSettings *pclSettings, QString &clstrError);
  // Which groups of settings differ from clOther, one bit per group that acts
  // together: 0x01 location name, 0x02 search times, 0x04 receiver list,
  // 0x08 record folder/base name/time zone, 0x10 file limits and file
  // compression, 0x20 server address, 0x40 link compression.
  quint8 Compare(const CLocalSettings &clOther) const;

  // The most bytes (UTF-8) of a location name: what a record header holds.
  static constexpr int MaxLocationNameBytes = 127;
  // A name that is not empty and fits into a record header.
  static bool Is_LocationNameAccepted(const QString &clstrName);
  // clstrName cut to whole characters that fit into a record header.
  static QString Raw_Cut_LocationName(const QString &clstrName);
  // The refusal of a name too long for a record header (translated).
  static QString Raw_LocationNameTooLong();
  // The first key that Save writes and the file lacks; empty when none.
  static QString Missing_Key(const QSettings &clIni);
  // Whether a location settings file may replace the one a recorder runs
  // with: it loads without any problem (not even a corrected one), holds
  // every key Save writes and passes Check_Files. Empty when it may, the
  // reason otherwise (translated).
  static QString Check_File(QSettings *pclSettings);

  // The numbers of the file and the values an operator may give them: what
  // the location dialog offers. An upload outside them is refused.
  struct StructBound
  {
    const char *pszKey; // as Save writes it
    qint64 llMin;
    qint64 llMax;
    qint32 CLocalSettings::*pInt; // the member, one of the two
    qint64 CLocalSettings::*pLong;
    qint64 Value(const CLocalSettings &clSettings) const;
  };
  static constexpr qint64 MaxZStdCompress = 22;
  // The dialog's MB field: at most 2^31 - 1 MB.
  static constexpr qint64 MaxMinDiskSpace = qint64(2147483647) * 1048576;
  static const std::vector<StructBound> &Bounds();
  // The bound of one key of Bounds().
  static const StructBound &Bound(const char *pszKey);
  // Empty when every number lies within its bound, the first that does not
  // otherwise (translated).
  QString Check_Bounds() const;
  // Empty when the disk pass can free llMinDiskSpace bytes on a volume of
  // llVolumeBytes (0 switches the pass off; an unknown volume is not judged);
  // why not otherwise (translated).
  static QString Check_MinDiskSpace(qint64 llMinDiskSpace, qint64 llVolumeBytes);

  // Room for a file name of the saver (stamp, "_", base name, ".mf") in one
  // name of at most 255 bytes, and for the folder in a path.
  static constexpr qsizetype MaxBaseFileNameBytes = 200;
  static constexpr qsizetype MaxRecordPathBytes = 3800;
  // The file rules of the location dialog and of an upload: a record folder
  // given absolutely and a base name that stays one file-name part, so that
  // no file is written or cleaned up outside the record folder; neither holds
  // a control character, and both leave room for the file names.
  static bool Is_RecordPathAccepted(const QString &clstrPath);
  static bool Is_BaseFileNameAccepted(const QString &clstrName);
  // Empty when both rules pass, the first that fails otherwise (translated).
  QString Check_Files() const;
  // Empty when the recorder's server can listen on clstrAddress (the rules
  // its server applies), why not otherwise (translated).
  static QString Check_ServerAddress(const QString &clstrAddress);

  QString clstrSettingsFile; // the recorder's own file; Load and Save do not use it

  QString clstrLocationName;       // [Basic] LocationName
  qint32 iSearchTimeOut;           // [Sdr] SearchTimeOut, seconds
  qint32 iSearchInterval;          // [Sdr] SearchInterval, seconds; 0 off
  QList<StructSdrEntry> clSdrList; // [Sdr] SdrCount and the numbered keys

  QString clstrRecordPath;          // [Record] RecordPath
  QString clstrBaseFileName;        // [Record] BaseFileName
  qint32 iTimeZone;                 // [Record] TimeZone: 0 UTC, 1 local time
  qint32 iMaxAge;                   // [Record] MaxAge, days; 0 off
  qint64 llMinDiskSpace;            // [Record] MinDiskSpace, bytes; 0 off
  qint32 iRecordZStdCompress;       // [Record] ZStdCompress, 0..22
  bool bRecordShortenedMeasurement; // [Record] ShortenedMeasurement

  QString clstrServerAddress;       // [Server] ServerAddress, "TCPSERVER:..."
  qint32 iServerZStdCompress;       // [Server] ZStdCompress, 0..22
  bool bServerShortenedMeasurement; // [Server] ShortenedMeasurement
};

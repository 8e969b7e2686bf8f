// The viewer's single document: per-user settings, the open measurement
// database, the device list (live recorders and stored locations), the import
// and search threads, the selection and the data the views draw from.
// Headless: it creates no widget. Everything of it runs in the GUI thread
// except the import threads' database writes, which take the document mutex.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QModelIndex>
#include <QMutex>
#include <QObject>
#include <QRgb>
#include <QString>
#include <memory>

class COndavisLoadThread;
class CSummaryAccumulator;
class CSummaryThread;
class QModelDevices;
class QModelSqlData;
class QSettings;
class QVirtualDeviceInstance;
struct StructDocData;
struct StructEventList;
struct StructJobCfgBlock;
struct StructSettingsData;
struct StructSqlMeasureItemNoBlob;
struct StructViewJobData;
struct StructViewData;
struct StructMeasResult;
struct StructMonitorMeasurement;
struct StructMonitorAssignRecord;
struct StructMonitorRecordCfg;
struct StructPowerJobCfg;
struct StructWaterFallJobCfg;
struct StructCarrier;
struct StructSearchEventData;
class QImage;

// Settings groups a save writes (Raw_Save_Settings).
enum EnumSettingsGroup : quint32
{
  SettingsGroup_TextEditor = 0x001,
  SettingsGroup_Diagram = 0x002,
  SettingsGroup_Spectrum = 0x004,
  SettingsGroup_WaterFall = 0x008,
  SettingsGroup_RealTimeView = 0x010,
  SettingsGroup_RecordPresets = 0x040,
  SettingsGroup_DeviceList = 0x080,
  SettingsGroup_Search = 0x100,
  SettingsGroup_SqlList = 0x200,
  SettingsGroup_All = 0xFFFFFFFF,
};

// How Raw_Save_Settings writes: collect and write one second later, write the
// collected groups with the given ones now, or write the given ones to a
// foreign settings object (export) leaving the collected ones alone.
enum EnumSettingsSaveMode : quint8
{
  SettingsSave_Deferred = 0,
  SettingsSave_Immediate = 1,
  SettingsSave_Direct = 2,
};

class COndavisDoc : public QObject
{
  Q_OBJECT
public:
  COndavisDoc();
  ~COndavisDoc() override;
  COndavisDoc(const COndavisDoc &) = delete;
  COndavisDoc &operator=(const COndavisDoc &) = delete;

  // Guards the database, its caches, the view data sets and the device list
  // against the import threads. Taken before any device instance's own lock.
  QMutex m_clMutex;

  // Selection (device tree and measurement tree).
  quint32 m_ulSelectedSqlLocation = 0;
  quint32 m_ulSelectedSqlRecord = 0;
  qint64 m_tSelectedSqlTime = -1;
  quint32 m_ulSelectedDevice = 0;
  quint32 m_ulConnectedDevice = 0;
  quint32 m_ulEditedDevice = 0;
  quint32 m_ulSelectedSdr = 0;
  quint32 m_ulSelectedJob = 0;
  quint32 m_ulEditorCounter = 0;

  // The private block; null only while the document is being torn down.
  StructDocData *Data() const { return m_pData.get(); }

  // Settings -----------------------------------------------------------
  // Resets every setting to its default, then reads what the source holds,
  // the device list included.
  void Raw_Load_Settings(QSettings *pclSettings);
  // Writes the groups of ulMask (EnumSettingsGroup bits) to pclSettings, or
  // to the document's own settings when it is null; a deferred save always
  // goes to the document's own. Empty on success, else why the settings
  // could not be written.
  QString Raw_Save_Settings(QSettings *pclSettings, quint32 ulMask, quint8 ucMode);
  StructSettingsData &Settings();
  QString TextEditor() const;
  bool ShowInitialHelp() const;
  QSettings *SettingsStore() const;
  // The viewer's own settings file; the document reads it when it is made.
  static QString Raw_Settings_File();
  // The job last selected at a location (kept per address in the settings,
  // so it comes back after a restart); 0 when none.
  quint32 LastSelectedJob(quint32 ulDeviceNr);
  void Raw_Remember_SelectedJob(quint32 ulDeviceNr, quint32 ulJobNr);
  // The temporary database chosen at start; empty when none could be taken.
  QString TempDatabaseName() const;

  // Device list ---------------------------------------------------------
  // Number 0 means the selected location.
  QVirtualDeviceInstance *Raw_Get_Device(quint32 ulDeviceNr);
  QVirtualDeviceInstance *Raw_Get_DeviceByAddress(const QString &clstrAddress);
  COndavisLoadThread *Raw_Find_LoadThread(int iId);
  // Number 0 adds a live location at the address; another number gives that
  // location the address.
  QString Raw_Add_Device(quint32 ulDeviceNr, const QString &clstrAddress);
  QString Raw_Delete_Device(quint32 ulDeviceNr);
  // Number 0: all locations.
  QString Raw_Update_Device(quint32 ulDeviceNr);
  QString Raw_ClearError_Device(quint32 ulDeviceNr);
  void Raw_Poll_Devices(quint32 ulDeviceNr);
  // Edits a location's settings file (number 0: the selected location) in
  // the location dialog, or in the text editor when the dialog asks for it
  // or the file cannot be read as settings; uploads only changed bytes.
  // Empty when nothing needs reporting.
  QString Raw_Edit_LocationCfg(quint32 ulDeviceNr);
  QString Raw_Load_DeviceList(QSettings *pclSettings);
  QString Raw_Save_DeviceList(QSettings *pclSettings);
  QList<QVirtualDeviceInstance *> DeviceList() const;
  int MaxClientRequest() const;
  int AutoUpdateStatus() const;

  // An import thread with its own id, owned by the document and connected to
  // it. The main window creates number 1 for the file import.
  COndavisLoadThread *Raw_Create_LoadThread(int iId);

  QModelDevices *ModelDevices() const;
  QModelSqlData *ModelSqlData() const;

  // Database ------------------------------------------------------------
  QString Raw_Sql_Create(const QString &clstrFileName);
  QString Raw_Sql_Open(const QString &clstrFileName);
  void Raw_Sql_Close();
  bool Raw_Sql_IsOpen() const;
  // The last open failed only because another program holds the file locked.
  bool Raw_Sql_OpenBusy() const;
  void Raw_Update_SqlLocations();
  // The report lines of every failure; *pbOk false when there was one.
  // The failures, one a line; pclstrDone (when given) gets what was done.
  QString Raw_Sql_RegenerateCache(bool *pbOk, QString *pclstrDone = nullptr);
  // The same on a worker with a connection of its own: progress in
  // Signal_Regenerate_Progress, the end (also after a cancel) in
  // Signal_Regenerate_Done. An error text when it cannot start (no database,
  // an import running, one already running).
  QString Raw_Sql_RegenerateStart();
  void Raw_Sql_RegenerateCancel();
  bool Raw_Sql_RegenerateRunning() const;
  // Rebuild the event list from the database, or from a live location
  // (device number 0 only empties it); the first error text, empty when
  // every row was fine.
  QString Raw_Load_EventList(quint32 ulLocationNr);
  QString Raw_Load_DeviceEvents(quint32 ulDeviceNr);
  // Rebuilds the assignment list of a location (0: all); the caller holds
  // m_clMutex. The first error text, empty when every row was fine.
  QString Raw_Load_AssignList(quint32 ulLocationNr);
  void Raw_Sql_RegenerateReload();
  // Copies, taken under m_clMutex.
  QList<StructEventList> EventList();
  QList<StructJobCfgBlock> SqlAssignList();
  QString Raw_Show_SqlMeasurement(quint32 ulLocationNr, quint32 ulAssignNr, qint64 tTime, bool bSelect);
  // Stored-measurement navigation. Raw_Load_SqlTree fills the measurement
  // tree below a node (2 day to 5 second) and shows an 80-byte item given.
  bool Raw_Load_SqlTree(qint64 tTime, int iNodeType, const QByteArray &clItem, bool bForce);
  // A tree level whose read failed (another program holds the database) is
  // read again a moment later while the same record stays selected.
  void Raw_SqlTree_Retry();
  // Loads the database job copy around tTime; the caller holds m_clMutex.
  bool Raw_Load_SqlWindow(qint64 tTime, quint32 ulLocationNr, quint32 ulAssignNr);
  static void Raw_Set_ViewWindow(StructViewJobData &stCopy, qint64 tTime);
  // As Raw_Find_Index among the cached measurements whose 60 s history is
  // cached; moves the copy's window to the one found.
  static int Raw_Find_SqlIndex(StructViewJobData &stCopy, qint64 tTime, int iMode);
  // First and last stored time of the selected record; invalid when none.
  void Raw_Get_RecordTimeRange(QDateTime &clFirst, QDateTime &clLast);

  // Summaries of stored data --------------------------------------------
  // Starts building a summary of the shown stored job over the chosen time
  // and frequency range on a worker thread; when it ends, the database view's
  // result shows it as lKind (1 holds, 2 level over time, 4 density).
  // Empty when it started, else why not.
  QString Raw_Start_Summary(quint64 ullFreqStart, quint64 ullFreqStop, qint64 tStart, qint64 tEnd, qint32 lKind);
  void Raw_Cancel_Summary();
  bool SummaryRunning() const { return m_pclSummaryThread != nullptr; }
  // Shows the summary held as another kind; false without one.
  bool Raw_Show_Summary(qint32 lKind);
  // The kind of the summary shown in the database view; 0 when none is.
  qint32 SummaryKind() const { return m_lSummaryKind; }
  // The shown summary density's traces (its result points into them).
  const QByteArray &SummaryLevels() const { return m_clSummaryLevels; }
  const CSummaryAccumulator *Summary() const { return m_pclSummary.get(); }
  // Drops the summary shown; the database view's result is made anew.
  void Raw_Drop_Summary();
  // Steps from a shown measurement (database or frozen live copy); empty on
  // success, else why not.
  QString Raw_Get_NextMeasurement(const StructSqlMeasureItemNoBlob &stCurrent, qint64 tStep, uchar ucForward,
                                  uchar ucMode, qint64 *ptNewTime);
  // Replays a stored location's record into the live view from the item's
  // time plus the offset.
  void Raw_Play_SqlLocation(const StructSqlMeasureItemNoBlob &stItem, qint64 tOffsetMs);
  // The stored measurement shown in the database view data set (set 0, the
  // active one while the measurement page is up); all zero when none is.
  StructSqlMeasureItemNoBlob Raw_Get_ShownSqlMeasurement();
  // Stops every replay but that of job ulKeepJob on device ulKeepDevice
  // (0: none kept).
  void Raw_Stop_Replay(quint32 ulKeepDevice = 0, quint32 ulKeepJob = 0);

  // Views and commands ---------------------------------------------------
  void Raw_Update_Views(qint64 tTime, bool bForce, int iShowOption);
  QString Raw_Select_DeviceJob(quint32 ulDeviceNr, bool bKeep);

  // Job commands ------------------------------------------------------------
  // Each changes the location's live instance, sends its whole device
  // configuration and puts the instance's backup back when that cannot be
  // sent. Device number 0: the first listed location. Empty on success, else
  // the reason. Numbers 0 in the records are replaced by new ones.
  // pulAssignNr, where given, gets the sent job's assignment number.
  QString Raw_New_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                      const StructMonitorRecordCfg &stRecordCfg, uint ulReplaceAssignNr, uint *pulAssignNr = nullptr);
  QString Raw_Change_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                         const StructMonitorRecordCfg &stRecordCfg, uint *pulAssignNr = nullptr);
  // The location (0: the first listed) lists job ulAssignNr as these records
  // describe it: its name, what it measures and with which input.
  bool Raw_Job_Listed(uint ulDeviceNr, uint ulAssignNr, const StructMonitorAssignRecord &stAssign,
                      const StructMonitorRecordCfg &stRecordCfg);
  // The recorder's status report of the location (0: the first listed) in
  // the viewer's language, without its tags.
  QString Raw_Recorder_Message(uint ulDeviceNr);
  // The lines of that report that tell an uploaded device configuration
  // refused, and why; empty without such a line.
  QString Raw_Upload_Refusal(uint ulDeviceNr);
  QString Raw_Delete_Job(uint ulDeviceNr, uint ulAssignNr);
  QString Raw_Delete_Sdr(uint ulDeviceNr, uint ulSdrNr);
  // Writes the location's device configuration file and queues it for upload
  // (number 0: the selected location); ends a temporary job there.
  QString Raw_Send_Device_Cfg(const uint ulDeviceNr);
  // Writes the location's device configuration file at clstrPath.
  QString Raw_Write_Device_Cfg(uint ulDeviceNr, QString clstrPath);
  // Starts or restarts the temporary job (numbers -1) of the job editor's
  // settings on the location (0: the selected one); an equal running one is
  // left alone.
  QString Raw_Edit_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                       const StructMonitorRecordCfg &stRecordCfg, int iOptions);
  // The recorder has answered the temporary job of these settings on the
  // location (0: the selected one) and reports it failed: it, or the
  // receiver's driver, refuses to measure them.
  bool Raw_Edit_Job_Refused(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                            const StructMonitorRecordCfg &stRecordCfg);
  // Ends the search when its panel goes away without the operator (the
  // window rebuilt in another language): the live view it froze runs on.
  void Raw_Drop_Search();

  // View preparation ------------------------------------------------------
  // Fills pstCopy from the instance's job; false (and the copy cleared) when
  // the job lacks its four configuration records or any measurement.
  bool Raw_Copy_Device_Data(QVirtualDeviceInstance *pclInstance, quint32 ulJobNr, StructViewJobData *pstCopy);
  bool Raw_Prepare_Spectrum(const StructViewJobData &stCopy, qint64 tTime, bool bForce,
                            const StructSettingsData &stOptions, StructViewData &stSet);
  void Raw_Accumulate_Spectrum(StructViewData &stSet, const StructMonitorMeasurement &stMeasurement,
                               const StructSettingsData &stOptions, qint64 tTime);
  bool Raw_Prepare_WaterFall(const StructViewJobData &stCopy, bool bForce, StructMeasResult &stSlot);
  bool Raw_Prepare_RssiTime(const StructViewJobData &stCopy, bool bForce, StructMeasResult &stSlot);
  // Record index of a measurement inside the copy's window: mode 1 the first
  // at or after tTime, 0 the last at or before, else the nearest (the
  // earlier on equal distance); -1 when none.
  static int Raw_Find_Index(const StructViewJobData &stCopy, qint64 tTime, int iMode);

  // Peaks of the shown spectrum ------------------------------------------
  // Carriers in the peak work buffer (ulCount values from ullFirstHz to
  // ullLastHz) into the carrier table; their number. 0 when the values give
  // no bin width.
  int Raw_Find_Peaks(quint64 ullFirstHz, quint64 ullLastHz, quint32 ulCount, float fMinSnr, quint32 ulMinBw);
  // Refreshes the automatic and pinned peaks for one shown measurement; the
  // caller holds m_clMutex.
  void Raw_Update_Peaks(const StructSettingsData &stOptions, const StructMonitorMeasurement &stMeasurement);
  // Enters or refreshes one automatic peak (EnumSpectrumPeakKind).
  void Raw_Add_Peak(const StructCarrier &stCarrier, quint8 ucKind);
  // Empties both peak lists when the live job changed since they were made;
  // the caller holds m_clMutex.
  void Raw_Follow_LiveJob();

  // Tolerance lines and the measurement search --------------------------
  // Makes the upper (bit 0) and lower (bit 1) line from the shown spectrum
  // and reduces each into the search record's point list; the caller holds
  // m_clMutex. False when a selected line could not be made (it is reset).
  bool Raw_Build_ToleranceLines(quint8 ucFlags);
  // The compare range of both lines and the search record from a frequency
  // range (0, 0: the whole spectrum); only while a search runs.
  void Raw_Set_CompareRange(quint64 ullStartHz, quint64 ullStopHz);
  // Merges the shown spectrum's envelope into the point lists of the lines
  // of ucFlags: the higher level with bRaise, else the lower.
  bool Raw_Merge_ToleranceLines(quint8 ucFlags, bool bRaise);
  // The search panel's criteria: taken over (lines that no longer fit are
  // made again), or applied to the shown spectrum (ucMode 1 raise, 2
  // lower). ucFlags bit 0 upper, bit 1 lower, bit 7 recompares a running
  // search. While a search runs the caller's record gets the result.
  bool Raw_Set_SearchLimits(StructSearchEventData *pstRecord, quint8 ucFlags, bool bSave);
  bool Raw_Apply_SearchLimits(StructSearchEventData *pstRecord, quint8 ucFlags, quint8 ucMode);
  // Copies the current search record and gives the shown job's bin width
  // (Hz), point count and job number; bin width and point count stay as they
  // are when the job's record configuration does not give them. Any output
  // may be null. Takes m_clMutex.
  void Raw_Get_ViewInfo(StructSearchEventData *pstOut, float *pfResolution, qint16 *psPoints, qint32 *plJobNr);
  // Rebuilds both per-bin lines from the search record's point lists.
  void Raw_Build_Lines();
  // A running search after new criteria: lines rebuilt, the shown
  // measurement compared and a hit reported; the record gets the result.
  void Raw_Recompare_Shown(StructSearchEventData *pstRecord);
  // Compares one measurement with the lines; on a violation fills the hit
  // record and appends the time to pclHits (may be null).
  bool Raw_Compare_Lines(const StructMonitorMeasurement &stMeasurement, QList<qint64> *pclHits);
  // The first violating measurement of the live cache after (before) tTime;
  // -1 when none.
  qint64 Raw_Search_Cached(qint64 tTime, bool bForward);
  void Raw_Search_Step(bool bForward);
  // Puts the hit at tTime into the status bar.
  void Raw_Show_SearchHit(qint64 tTime);
  // The saved search events (event character '9') of the shown job.
  void Raw_Get_SearchLimits(QList<StructSearchEventData> *pclEvents);
  // Makes clEvents the shown job's search events on its location's
  // recorder; the collected error texts, empty on success.
  QString Raw_Add_Events(QList<StructSearchEventData> clEvents);
  // Takes a stored search event into a search record; false (and no point
  // lists taken) when its point lists do not fit a spectrum.
  static bool Raw_Take_SearchEvent(const StructEventList &stEntry, StructSearchEventData &stRecord);

  // View options and accessors -------------------------------------------
  void Raw_Set_ViewOptions(int iSpectrumStyle, int iActiveTool, bool bMinMaxHold, int iMinMaxHoldTime, bool bAvgMinMax,
                           int iAvgTime, bool bPeakFinder, int iPeakMinSnr, int iPeakMinBw);
  void Raw_Set_Freeze(int iFreeze);
  // The level under a waterfall point, or MONITOR_LEVEL_MISSING; on a level
  // the three are set to the measurement's time, the bin's frequency and its
  // levels-in-dBm bit. ptRow, when given, gets the time of the measurement
  // whose waterfall row holds tTime, also when that row has no level at the
  // frequency; it stays untouched where no measurement's row is.
  float Raw_Get_RssiTimeWindow(qint64 &tTime, quint64 &ullFrequency, bool &bDbm, qint64 *ptRow = nullptr);
  // Per-job tables, most recently used first: the job's entry moved to the
  // front (job 0: the front entry as it is).
  StructPowerJobCfg *Raw_Get_PowerJobCfg(quint32 ulJobNr);
  StructWaterFallJobCfg *Raw_Get_WaterFallJobCfg(quint32 ulJobNr);
  bool Raw_Get_ShowInitialHelp() const;
  // A displayable copy of the waterfall; the image and palette only when the
  // change counter moved from *pulCounter. False without a filled image.
  bool Raw_Get_WaterFallImage(QImage *pclImage, QRgb *pColours, quint8 *pucUpdated, quint32 *pulHistoryMs,
                              qint32 *plRows, qint32 *plWidth, qint32 *plLevelMin, qint32 *plLevelMax,
                              quint32 *pulCounter, quint8 *pucModeBit);
  void Raw_Set_WaterFall(quint32 ulJobNr, bool bFollow, qint32 lContrast, qint32 lDynamic);
  // The view set the views draw from (-1 counts as the database view).
  int ActiveView() const;
  // Live job shown: the edited temporary job, else the selected job.
  void Raw_Get_LiveJob(quint32 &ulDeviceNr, quint32 &ulJobNr) const;

  // Spectrum export ------------------------------------------------------
  // The active view's measurement as a ";"-separated file; an existing file
  // is replaced only once the new one is complete. Empty on success.
  QString Raw_Export_Csv(QString clstrFileName);

signals:
  void Signal_SqlData_SetSelection(uint ulLocationNr, uint ulAssignedReocrdNr, QDateTime clTime, int eType);
  void Signal_SqlData_resizeColumnToContents(int);
  void Signal_SqlData_LatestRealTimeMeasurement(uint ulLocationNr, uint ulAssignedReocrdNr, QDateTime);
  void Signal_Device_WidgetUpdate();
  void Signal_ViewMeasurement_Update();
  void Signal_ViewMeasurement_SetTyp(int);
  void Signal_ViewMeasurementResult_Update(bool bClearOldSelection);
  void Signal_ViewTool_Xy_ShowMarker(uint ulAssignRecordNr, qlonglong tMarkerTime);
  void Signal_StatusBar_clearMessage();
  void Signal_StatusBar_showMessage(QString message, int timeout);
  void Signal_StatusBar_showMessage(QString message);
  void Signal_StatusBar_progressBar(int value);
  void Signal_Regenerate_Progress(int iPercent);
  void Signal_Regenerate_Done(QString clstrReport, QString clstrDone, bool bOk, bool bCancelled);
  void Signal_Update_NewLocation_Time(uint ulLocationNumber, qlonglong tTimeStart, qlonglong tTimeEnd);
  // 0 to 1000 of a summary's time range read.
  void Signal_Summary_Progress(int iPermille);
  // A summary ended: empty when it is shown, else why not.
  void Signal_Summary_Ended(QString clstrMessage);
  void Signal_SqlData_UpdateRecordCfg();
  void Signal_ToolBox_Set(int lIndex);
  void Signal_EditJob_SetBySdr(uint ulDeviceNr, uint ulSdrNr, uchar ucSdrReceiver, uchar ucSdrStream, bool bEditable);
  void Signal_EditJob(uint ulDeviceNr, uint ulAssignNr, bool bEditable);
  void Signal_ToolBar_Visible_View(bool);
  void Signal_ToolBar_Visible_EditJob(bool);
  void Signal_ToolBar_Visible_Search(bool);
  void Signal_ToolBar_Visible_Sql_LocTime(bool);
  void Signal_ToolBar_Visible_Sql_Result(bool);
  void Signal_ToolBar_Visible_Device_General(bool);
  void Signal_ToolBar_Visible_Device_Option(bool);
  void Signal_ToolBar_Visible_Device_Cmd(bool);
  void Signal_ToolBar_Visible_Device_Search(bool);
  void Signal_SetEditJob(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);
  void Signal_SetSelection(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);
  void Signal_OptionChanged();
  void Signal_Spectrum_Action(int lType);
  void Signal_Location_Action(int lType);
  void Signal_Stop_Edit();
  void Signal_Stop_Search();
  void Signal_SearchThread_Status(bool bSearching);
  void Signal_Play_Status(uint ulDeviceNr, bool bPlaying);
  void Signal_Connect_Status(uint ulDeviceNr, bool bConnected);
  void Signal_Select_DeviceJob(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr);
  void Signal_Export_Spectrum();
  void Signal_HelpOptionChanged();
  void Signal_Help_MeasurementWidget();
  // An import has ended; what it stored, skipped and found damaged.
  void Signal_LoadThread_Result(QString clstrResult);

public slots:
  void Slot_RealTime_NewSelected(QModelIndex current, QModelIndex previous);
  void Slot_RealTime_NewDatPresent(uint ulDeviceNr, uint ulJobNumber);
  void Slot_SqlData_NewSelected(QModelIndex current, QModelIndex previous);
  void Slot_Device_doubleClicked(QModelIndex index);
  void Slot_NewState(QString clstrIpAddress, uchar eState);
  void Slot_LocationTime_ViewMeasurement(const StructSqlMeasureItemNoBlob *pstMeasurement, uchar ucForceOpt = 0);
  void Slot_SqlData_Location_NewSelected(uint ulLocationNr);
  void Slot_SqlData_Record_NewSelected(uint ulLocationNr, uint ulAssignedReocrdNr);
  void Slot_LoadThread_Message(uint ulHandle, QString clstrMsg, bool bThreadEnd);
  void Slot_SearchThread_Message(uint ulHandle, QString clstrMsg, bool bThreadEnd);
  void Slot_StatusBar_progressBar(uint ulHandle, int value);
  void Slot_ViewMeasurement_Clear(uint ulDeviceNr, uint ulJobNumber);
  void Slot_Device_Selected_Timeout();
  void Slot_Viewer_ShowWaterFallDynamic_Timeout();
  void Slot_Viewer_ShowAutoPeakDynamic_Timeout();
  void Slot_ToolBox_Changed(int lIndex);
  void Slot_Device_Tool_Change(int eToolResulType);
  void Slot_AddRemove_Peak(qulonglong ullFrequency);
  void Slot_EditJob_Start_BySdr(uint ulDeviceNr, uint ulSdrNr, uchar ucSdrReceiver, uchar ucSdrStream);
  void Slot_EditJob_Start_ByJob(uint ulDeviceNr, uint ulAssignNr);
  void Slot_Search_Start();
  void Slot_Search_End(bool bSave);
  void Slot_Search_Next();
  void Slot_Search_Previous();
  void Slot_EditJob_End(bool bSave);
  void Slot_Spectrum_SelectRangeNew(qulonglong ullCenter, qulonglong ullBandWdith);
  void Slot_TempJob_Shift();
  void Slot_Save_Settings();
  void Slot_SearchThread_Result(qlonglong tMSecsSinceEpoch);
  void Slot_SearchThread_Stop();
  void Slot_Play_Status(uint ulDeviceNr, bool bPlaying);
  // A stored location's jobs or status changed on its own (a load that
  // waited out another program's lock).
  void Slot_SqlLocation_Changed(uint ulDeviceNr);

protected slots:
  void Slot_editLocationConfig(QString clstrErrorMsg, uint ulDeviceNr);

private:
  void Raw_Create_TempDatabase();
  // Stops and waits for the import and search threads on the database.
  void Raw_Stop_DatabaseThreads();
  // The shared core of adding and changing an address; ulDeviceNr 0 creates
  // a live location and returns its number through ulDeviceNr.
  QString Raw_Set_DeviceAddress(const QString &clstrAddress, quint32 &ulDeviceNr);
  void Raw_Connect_Instance(QVirtualDeviceInstance *pclInstance);
  void Raw_Delete_DeviceList();
  void Raw_Update_DeviceRows(QVirtualDeviceInstance *pclInstance);
  // Selects the job a saved edit added once its location's rows show the
  // recorder's next state; see Slot_EditJob_End.
  void Raw_Apply_RestoreSelection(QVirtualDeviceInstance *pclInstance);
  void Raw_Write_Settings(QSettings &clSettings, quint32 ulMask, QString &clstrError);
  void Raw_Apply_WaterFallScale();
  // The shared end of the job commands: send, poll, update the tree rows.
  QString Raw_Send_Edited_Device(QVirtualDeviceInstance *pclInstance);

  std::unique_ptr<StructDocData> m_pData;
  void Raw_Summary_Finished();
  std::unique_ptr<CSummaryAccumulator> m_pclSummary;
  CSummaryThread *m_pclSummaryThread = nullptr;
  qint32 m_lSummaryRequested = 0;
  qint32 m_lSummaryKind = 0;
  QByteArray m_clSummaryLevels; // the density's traces
};

// The distance between two values, the larger minus the smaller, in the
// type's width.
int Raw_AbsDiff(int a, int b);
qint64 Raw_AbsDiff64(qint64 a, qint64 b);
quint64 Raw_AbsDiffU64(quint64 a, quint64 b);

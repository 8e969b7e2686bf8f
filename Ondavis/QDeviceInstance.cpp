// QDeviceInstance: the link, the state machine and the order in which the
// request word is served.
#include "QDeviceInstance.h"

#include "QDeviceInstancePrivate.h"
#include "QOndavisNetCom.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{
// Link options of a viewer's client: compressed blocks accepted.
constexpr uint32_t LINK_READ_FLAGS = 21;

// These prefixes open the status texts that Raw_Message builds. Raw_Ended_Text strips them from
// the recorder's own report, so a tag added here also has to join the list there.
const QString TagError = QStringLiteral("<ERROR>");
const QString TagWarning = QStringLiteral("<WARNING>");
const QString TagInfo = QStringLiteral("<INFO>");
const QString TagGet = QStringLiteral("<GET>");
const QString TagSend = QStringLiteral("<SEND>");
const QString TagConnecting = QStringLiteral("<CONNECTING>");
const QString TagWork = QStringLiteral("<WORK>");
} // namespace

// If the link cannot be allocated, the constructor returns before wiring or configuring anything.
// Raw_Poll, Raw_RequestUpdate, Set_PermanentConnection and Set_IpAddress test for that null link
// and report failure instead of using it.
QDeviceInstance::QDeviceInstance(uint ulDeviceNr, const QString &clstrIpAddress, const QString &clstrName,
                                 COndavisDoc *pclDoc)
    : QVirtualDeviceInstance(pclDoc), m_pPrivate(std::make_unique<StructDeviceInstancePrivate>())
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.ulDeviceNr = ulDeviceNr;
  d.clstrIpAddress = clstrIpAddress;
  d.clstrName = clstrName;
  d.pclLink.reset(new (std::nothrow) QOndavisNetCom());
  if (!d.pclLink)
    return;
  // Queued delivery matters: the slots run from the event loop, not inside a call into the link.
  // Closing the link from Raw_Set_State therefore cannot re-enter the state machine halfway
  // through a transition.
  connect(d.pclLink.get(), &QOndavisNetCom::Signal_Read_NewData, this, &QDeviceInstance::Slot_Read_NewData,
          Qt::QueuedConnection);
  connect(d.pclLink.get(), &QOndavisNetCom::Signal_Error_Occured, this, &QDeviceInstance::Slot_Error_Occured,
          Qt::QueuedConnection);
  connect(d.pclLink.get(), &QOndavisNetCom::Signal_Status, this, &QDeviceInstance::Slot_Status, Qt::QueuedConnection);
  connect(&d.clTimer, &QTimer::timeout, this, &QDeviceInstance::Slot_timeout, Qt::QueuedConnection);
  d.pclLink->Set_Address(clstrIpAddress);
  d.pclLink->Set_Read_Control(QOndavisNetCom::ControlNotify, true);
  // clTimer limits one step of the exchange and clRetryTimer one wait, so both fire once per
  // start. clWatchTimer stays repeating and gets its interval when State_connecting is entered.
  d.clTimer.setSingleShot(true);
  d.clTimer.setTimerType(Qt::VeryCoarseTimer);
  d.clRetryTimer.setSingleShot(true);
  connect(&d.clRetryTimer, &QTimer::timeout, this, &QDeviceInstance::Slot_Retry);
  connect(&d.clWatchTimer, &QTimer::timeout, this, &QDeviceInstance::Slot_Watch);
}

// Timers and link are silenced before anything is freed, so closing the link cannot call back into
// an object that is being torn down.
QDeviceInstance::~QDeviceInstance()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.clTimer.stop();
  d.clTimer.disconnect(this);
  d.clRetryTimer.stop();
  d.clWatchTimer.stop();
  if (d.pclLink)
  {
    d.pclLink->disconnect(this);
    d.pclLink->Close_Read();
  }
  d.pclLink.reset();
}

// Running timers keep the interval they were started with. A new tConnect counts from the next
// watch tick, while a new tStaleMin enters the silence limit when the next state block is
// complete.
void QDeviceInstance::Set_TimeOuts(const StructDeviceTimeOuts &stTimeOuts)
{
  m_pPrivate->stTimeOuts = stTimeOuts;
}

// Replaces the whole request word rather than adding bits, and starts nothing. The new word is
// served by the next Raw_Poll or Raw_Next_Request.
void QDeviceInstance::Raw_Set_RequestFlags(quint16 usRequest)
{
  m_pPrivate->usRequest = usRequest;
}

CDeferredText QDeviceInstance::Raw_Connected_Text() const
{
  const StructDeviceInstancePrivate &d = *m_pPrivate;
  const CDeferredText clText = Raw_Message(TagWork, DeviceInstance_Phrase(QT_TR_NOOP("Connected to device")));
  if (!(d.ucLoaded & Loaded_StatusText))
    return clText;
  return CDeferredText(nullptr, "%1\n%2", {clText, QString::fromUtf8(d.stStatusFile.clData)});
}

CDeferredText QDeviceInstance::Raw_Ended_Text() const
{
  // What holds now first; the recorder's last report below it, without the
  // tags that would make it read as its state now.
  const StructDeviceInstancePrivate &d = *m_pPrivate;
  // The link's own tag: a closed link's row shows it as offline.
  const CDeferredText clText =
      Raw_Message(TagWork, DeviceInstance_Phrase(QT_TR_NOOP("Not connected: the live link follows the selection")));
  if (!(d.ucLoaded & Loaded_StatusText))
    return clText;
  QString clstrLast = QString::fromUtf8(d.stStatusFile.clData);
  // A report such as "<WARNING>disk full" becomes "disk full". If nothing but tags and blanks was
  // there, the text consists of the first line alone.
  for (const QString &clstrTag : {TagError, TagWarning, TagInfo, TagGet, TagSend, TagConnecting, TagWork})
    clstrLast.remove(clstrTag);
  clstrLast = clstrLast.trimmed();
  if (clstrLast.isEmpty())
    return clText;
  return CDeferredText(nullptr, "%1\n%2",
                       {clText, DeviceInstance_Phrase(QT_TR_NOOP("Last report of the recorder: %1"), {clstrLast})});
}

// The time is turned into text here, so the stamp keeps the moment the message arose even when the
// deferred text is resolved later.
CDeferredText QDeviceInstance::Raw_Message(const QString &clstrTag, const CDeferredText &clMessage)
{
  return CDeferredText(nullptr, "%1%2: %3", {clstrTag, Raw_TimeText(QDateTime::currentDateTime()), clMessage});
}

QString QDeviceInstance::Raw_TimeText(const QDateTime &clTime)
{
  // As the recorder stamps its own lines, below ours: the same in every
  // language (Qt's text form is English whatever the language shown).
  return clTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Either of the two low status bits counts as open: a status of 2 gives true, a status of 4 gives
// false.
bool QDeviceInstance::Raw_Link_Open() const
{
  return m_pPrivate->pclLink && (m_pPrivate->pclLink->Get_Read_Status() & 0x03) != 0;
}

// Does the entry work of a state: status text, timers, request bits, and finally the signal.
// Entering the current state again repeats none of this and signals only when forced. Callers that
// rely on a side effect of State_Idle, such as the cleared request word, must therefore not assume
// it when the state is idle already.
void QDeviceInstance::Raw_Set_State(EnumDeviceState eState, bool bForceSignal)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (eState == d.eState)
  {
    if (bForceSignal)
      emit Signal_NewState(d.clstrIpAddress, d.eState);
    return;
  }
  const EnumDeviceState ePrevious = d.eState;
  d.eState = eState;
  const bool bStatusText = (d.ucLoaded & Loaded_StatusText) != 0;
  switch (eState)
  {
  // The recorder's last report replaces the "Connected" text, which would be untrue from here on.
  // When Set_PermanentConnection ends the link, bEndingLink puts Raw_Ended_Text in its place.
  case State_Idle:
    if (ePrevious == State_connected && bStatusText)
      d.clStatusText = QString::fromUtf8(d.stStatusFile.clData);
    if (d.bEndingLink)
      d.clStatusText = Raw_Ended_Text();
    // clRetryTimer is deliberately left running: Raw_Retry_Later starts it just before it enters
    // this state.
    d.clTimer.stop();
    d.clWatchTimer.stop();
    d.bStale = false;
    if (d.pclLink)
      d.pclLink->Close_Read();
    // Whoever wants requests to survive has to save the word before going idle and put it back
    // afterwards, as Raw_Retry_Later and Slot_timeout do.
    d.usRequest = 0;
    d.bUploadWait = false;
    qDebug("Raw_Set_State: State_Idle");
    break;
  case State_connecting:
    d.clStatusText = Raw_Message(TagConnecting, DeviceInstance_Phrase(QT_TR_NOOP("Connecting....")));
    // A new link reads the state afresh. Without Refresh_Pending, Raw_Next_Request would skip the
    // read whenever Loaded_Cfg is still set from an earlier link.
    d.usRequest |= Request_GetCfg;
    d.usRefresh |= Refresh_Pending;
    // Slot_Watch measures both the attempt and later silence from these times. With tConnect 2000
    // and tStaleMin 30000 it ticks every 500 ms (2000 / 4); larger limits are checked once a
    // second, and very small ones at most every 10 ms.
    d.tConnectStart = QDateTime::currentMSecsSinceEpoch();
    d.tLastRecord = d.tConnectStart;
    d.bStale = false;
    // Often enough that neither an unanswered attempt nor a silent link
    // lasts much beyond its limit.
    d.clWatchTimer.start(std::clamp(std::min(d.stTimeOuts.tConnect, d.stTimeOuts.tStaleMin) / 4, 10, 1000));
    qDebug("Raw_Set_State: State_connecting");
    break;
  case State_connected:
    d.clStatusText = Raw_Connected_Text();
    qDebug("Raw_Set_State: State_connected");
    break;
  case State_getCfg:
    d.clStatusText = Raw_Message(TagGet, DeviceInstance_Phrase(QT_TR_NOOP("Geting device information...")));
    // Refresh_Long marks a read that follows an upload. It selects the longer limit and sets
    // bUploadWait, by which the answer or the timeout is later matched to that upload. The bit is
    // used up here, so the next plain read gets the normal limit.
    d.bUploadWait = (d.usRefresh & Refresh_Long) != 0;
    d.clTimer.start(d.bUploadWait ? d.stTimeOuts.tGetCfgLong : d.stTimeOuts.tGetCfg);
    d.usRefresh &= quint16(~Refresh_Long);
    qDebug("Raw_Set_State: State_getCfg");
    break;
  case State_sendRecordCfg:
    d.clStatusText = Raw_Message(TagSend, DeviceInstance_Phrase(QT_TR_NOOP("Sending new record settings...")));
    d.clTimer.start(d.stTimeOuts.tSend);
    qDebug("Raw_Set_State: State_sendRecordCfg");
    break;
  case State_sendLocalCfg:
    d.clStatusText = Raw_Message(TagSend, DeviceInstance_Phrase(QT_TR_NOOP("Sending new device configuration...")));
    d.clTimer.start(d.stTimeOuts.tSend);
    qDebug("Raw_Set_State: State_sendLocalCfg");
    break;
  case State_sendAlignment:
    d.clStatusText = Raw_Message(TagSend, DeviceInstance_Phrase(QT_TR_NOOP("Sending new alignment configuration...")));
    d.clTimer.start(d.stTimeOuts.tSendAlignment);
    qDebug("Raw_Set_State: State_sendAlignment");
    break;
  default:
    d.clStatusText = Raw_Message(
        TagWarning, DeviceInstance_Phrase(QT_TR_NOOP("Operation %1 in progress"), {QString::number(int(eState))}));
    break;
  }
  emit Signal_NewState(d.clstrIpAddress, d.eState);
}

// True means the link is open and can be used now. False covers an attempt under way, a wait
// before reopening and a failure; Raw_Poll tells them apart by whether clErrorText is empty.
bool QDeviceInstance::Raw_Connect_Link()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (Raw_Link_Open())
  {
    d.clErrorText = CDeferredText();
    return true;
  }
  if (d.eState == State_connecting)
  {
    d.clErrorText = CDeferredText();
    return false;
  }
  // A reopening is due only when its wait has run out; until then the last
  // error stays on show and the caller is told nothing started.
  if (d.clRetryTimer.isActive())
    return false;
  // The link takes neither a name nor the parameter block; the block still
  // has the shape a header expects: version 1, the rest zero.
  StructMonitorHeader stParameters;
  std::memset(&stParameters, 0, sizeof stParameters);
  stParameters.ulVersion = 1;
  // An empty result means the attempt has started, not that the link is up. Slot_Status resumes
  // the request word later, and Slot_Watch ends an attempt that gets no answer.
  const QString clstrError = d.pclLink->Open_Read(QString(), &stParameters, LINK_READ_FLAGS);
  if (clstrError.isEmpty())
  {
    d.clErrorText = CDeferredText();
    Raw_Set_State(State_connecting, true);
    return false;
  }
  // An address that cannot be opened must not be asked again at once: the
  // document answers every idle report with a poll.
  if (Raw_Keeps_Link())
    Raw_Retry_Later(clstrError);
  else
  {
    // The word is cleared by hand because the state may be idle already, in which case
    // Raw_Set_State only signals.
    d.clErrorText = Raw_Message(TagError, clstrError);
    d.usRequest = 0;
    Raw_Set_State(State_Idle, true);
  }
  return false;
}

// Serves the request word one bit at a time until a step has to wait for the recorder. Example: in
// State_connected with Request_SendCommand set, the command goes out, Request_GetCfg is added, and
// the next pass enters State_getCfg and returns false. When the state block is complete,
// Raw_Dispatch_Record calls here again, and Request_KeepConnection leads back to State_connected.
// True means the word was empty or held no bit that is known here.
bool QDeviceInstance::Raw_Next_Request()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  for (;;)
  {
    // The order of these two tests counts: a connected link asks to be kept, and a disconnect
    // request then overrides that. Request_Disconnect itself stays in the word, so other requests
    // are served before the link closes.
    if (d.eState == State_connected)
      d.usRequest |= Request_KeepConnection;
    if (d.usRequest & Request_Disconnect)
      d.usRequest &= quint16(~Request_KeepConnection);
    // The step that was being timed is over once control gets here; a limit left running would
    // strike the next step.
    d.clTimer.stop();
    if (d.usRequest == 0)
    {
      Raw_Set_State(State_Idle, false);
      return true;
    }
    if (!Raw_Connect_Link())
      return false;

    // Clears a bit as it is claimed, so a request that fails is dropped and cannot keep the loop
    // spinning.
    const auto fTake = [&](quint16 usBit)
    {
      if (!(d.usRequest & usBit))
        return false;
      d.usRequest &= quint16(~usBit);
      return true;
    };
    if (fTake(Request_GetCfg))
    {
      // The read is skipped when the state is loaded, no refresh is pending and the link is not
      // new, since records arriving on an open link keep the list up to date.
      if (d.eState != State_connecting && !(d.usRefresh & Refresh_Pending) && (d.ucLoaded & Loaded_Cfg))
        continue;
      d.usRefresh &= quint16(~Refresh_Pending);
      Raw_Set_State(State_getCfg, false);
      return false;
    }
    if (fTake(Request_SendTempJob))
    {
      // After a successful send the state is read back, so the list shows what the recorder made
      // of the job.
      if (Raw_Send_TempJob())
      {
        d.usRequest |= Request_GetCfg;
        d.usRefresh |= Refresh_Pending;
      }
      continue;
    }
    struct StructUpload
    {
      quint16 usBit;
      int iBuffer;
      EnumDeviceState eState;
      uchar ucFileType;
    };
    // The row order is the serving order, and iBuffer selects the entry of aclUpload that belongs
    // to the request bit.
    static constexpr StructUpload astUploads[] = {
        {Request_SendRecordCfg, 0, State_sendRecordCfg, MonitorFileType_DeviceConfig},
        {Request_SendLocalCfg, 1, State_sendLocalCfg, MonitorFileType_LocationSettings},
        {Request_SendAlignment, 2, State_sendAlignment, MonitorFileType_Alignment},
    };
    bool bServed = false;
    bool bWaiting = false;
    // One upload goes out per pass. With record and alignment settings both requested, the record
    // settings are sent and the state is read back; the alignment bit waits in the word until that
    // read is finished.
    for (const StructUpload &stUpload : astUploads)
    {
      if (!fTake(stUpload.usBit))
        continue;
      // Separates a claimed upload that leaves nothing to wait for (empty buffer or failed send)
      // from no upload at all. The first restarts the loop; the second moves on to the command.
      bServed = true;
      QByteArray &clBuffer = d.aclUpload[stUpload.iBuffer];
      if (clBuffer.isEmpty())
        break;
      Raw_Set_State(stUpload.eState, true);
      // Notes how far the queue had got when this upload left. If ulUploadsQueued is 3 now and 4
      // by the time the recorder answers, Get_UploadAnswers reports 3, so the later upload still
      // counts as open.
      d.ulUploadSent = d.ulUploadsQueued;
      const bool bSent = Raw_Send_File(clBuffer, stUpload.ucFileType);
      // Emptied whether or not the send worked; a failed upload is not repeated from this buffer.
      clBuffer.clear();
      if (bSent)
      {
        d.usRequest |= Request_GetCfg;
        d.usRefresh |= Refresh_Pending | Refresh_Long;
        bWaiting = true;
      }
      break;
    }
    // Slot_Status continues from here once the link reports the data as sent, or Slot_timeout
    // gives up after the send limit.
    if (bWaiting)
      return false;
    if (bServed)
      continue;
    if (fTake(Request_SendCommand))
    {
      if (Raw_Send_Command())
      {
        d.usRequest |= Request_GetCfg;
        d.usRefresh |= Refresh_Pending;
      }
      continue;
    }
    // The bit is tested but not claimed: it has to stay in the word, because Raw_Keeps_Link and
    // Is_Connected read it to tell a kept link from a single exchange.
    if (d.usRequest & Request_KeepConnection)
    {
      Raw_Set_State(State_connected, false);
      return false;
    }
    if (d.usRequest & Request_Disconnect)
    {
      Raw_Set_State(State_Idle, false);
      return false;
    }
    d.clErrorText = Raw_Message(TagError, DeviceInstance_Phrase(QT_TR_NOOP("Unsupported next request flags: 0x%1!"),
                                                                {QString::number(d.usRequest, 16)}));
    Raw_Set_State(State_Idle, false);
    return true;
  }
}

// True means there was nothing to do, an attempt is under way, or the link is open; false means
// there is no link object or an error is on show.
bool QDeviceInstance::Raw_Poll()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return false;
  if (d.usRequest == 0)
    return true;
  if (!Raw_Connect_Link())
    return d.clErrorText.IsEmpty();
  // In the other states a step is still waiting for its answer, and its end calls Raw_Next_Request
  // itself. Serving the word here would break into that step.
  if (d.eState == State_connected)
    Raw_Next_Request();
  return true;
}

bool QDeviceInstance::Set_PermanentConnection(bool bOn)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return false;
  if (!bOn)
  {
    // Read before the word is cleared, since a link that is waiting to be reopened is known as
    // kept by its request bit alone.
    const bool bKept = d.eState == State_connected || (d.usRequest & Request_KeepConnection);
    d.usRequest = 0;
    d.clRetryTimer.stop();
    d.iRetryDelay = 0;
    // Set just for the duration of this change, so that State_Idle shows the text for a link ended
    // on purpose.
    d.bEndingLink = bKept;
    // A link waiting for its retry is idle already, and Raw_Set_State would return without doing
    // anything. Its text and signal are therefore handled in the second branch.
    if (Raw_Link_Open() || d.eState != State_Idle)
      Raw_Set_State(State_Idle, false);
    else if (bKept)
    {
      d.clStatusText = Raw_Ended_Text();
      emit Signal_NewState(d.clstrIpAddress, d.eState);
    }
    d.bEndingLink = false;
    return true;
  }
  // A link that is already kept is left alone, so repeated calls do not cut short a running retry
  // wait.
  if (d.eState != State_connected && !(d.usRequest & Request_KeepConnection))
  {
    d.usRequest |= Request_KeepConnection;
    if (!Raw_Link_Open())
      d.usRequest |= Request_GetCfg;
    return Raw_Poll();
  }
  return true;
}

// Sets the request without opening anything; a later poll does that. On an open link the word
// stays as it is, and the result is still true.
bool QDeviceInstance::Raw_RequestUpdate()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return false;
  if (!Raw_Link_Open())
    d.usRequest |= Request_GetCfg;
  return true;
}

// Turns the instance over to another recorder, so everything held from the old one is dropped. An
// empty result means success. Nothing is opened here; the state is read when the instance is next
// polled.
QString QDeviceInstance::Set_IpAddress(const QString &clstrIpAddress)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return tr("Out of memory!");
  d.pclLink->Close_Read();
  d.clTimer.stop();
  d.clRetryTimer.stop();
  d.clWatchTimer.stop();
  d.iRetryDelay = 0;
  d.bStale = false;
  // Written directly instead of through Raw_Set_State, so no signal goes out; the timers and the
  // link are therefore stopped by hand above. The assignment to the word also drops
  // Request_KeepConnection, so a lasting link has to be asked for again.
  d.eState = State_Idle;
  d.usRequest = Request_GetCfg;
  d.bUploadWait = false;
  d.clErrorText = CDeferredText();
  d.clstrName.clear();
  {
    // Slot_Read_NewData holds the same mutex while it stores records, so a thread that takes it
    // does not see the lists half cleared.
    QMutexLocker clLock(&m_clMutex);
    d.stLocalFile.Clear();
    d.stStatusFile.Clear();
    d.clCfgItems.clear();
    d.clBackup.clear();
    d.ucLoaded = 0;
    d.ucLoadedBackup = 0;
  }
  // Settings queued for the old recorder must not be sent to the new one.
  for (QByteArray &clBuffer : d.aclUpload)
    clBuffer.clear();
  d.clstrIpAddress = clstrIpAddress;
  d.pclLink->Set_Address(clstrIpAddress);
  return QString();
}

int QDeviceInstance::Get_InstanceType()
{
  return InstanceType_Live;
}

void QDeviceInstance::Set_StatusText(const CDeferredText &clText)
{
  m_pPrivate->clStatusText = clText;
}

// Says that a link is wanted, not that it is up: it is also true while a kept link is being opened
// or waits for a retry. Get_State gives the actual state.
bool QDeviceInstance::Is_Connected()
{
  return m_pPrivate->eState == State_connected || (m_pPrivate->usRequest & Request_KeepConnection);
}

// Compares text without regard to case, so "Recorder1" matches "recorder1". Names are not
// resolved, so a host name does not match its numeric address.
bool QDeviceInstance::Is_IpAddress(const QString &clstrIpAddress)
{
  return m_pPrivate->clstrIpAddress.compare(clstrIpAddress, Qt::CaseInsensitive) == 0;
}

bool QDeviceInstance::Is_DeviceNr(uint ulDeviceNr)
{
  return m_pPrivate->ulDeviceNr == ulDeviceNr;
}

// Relies on the header being the first stored item, the condition a state block must meet to be
// accepted. Before a header has arrived the result is false.
bool QDeviceInstance::Is_LocationNr(uint ulLocationNr)
{
  const DeviceItems::ItemList &clCfg = m_pPrivate->clCfgItems;
  return !clCfg.isEmpty() && clCfg.first().eKind == MonitorFileFormat_Header &&
         clCfg.first().stHeader.LocationNr == ulLocationNr;
}

QVirtualDeviceInstance::EnumDeviceState QDeviceInstance::Get_State()
{
  return m_pPrivate->eState;
}

uint QDeviceInstance::Get_DeviceNr()
{
  return m_pPrivate->ulDeviceNr;
}

quint16 QDeviceInstance::Get_RequestFlags()
{
  return m_pPrivate->usRequest;
}

// An error hides the status text until it is cleared, which Raw_Connect_Link does when the link is
// open or an attempt is running.
QString QDeviceInstance::Get_StatusText()
{
  const StructDeviceInstancePrivate &d = *m_pPrivate;
  return (d.clErrorText.IsEmpty() ? d.clStatusText : d.clErrorText).Text();
}

quint32 QDeviceInstance::Get_UploadsQueued()
{
  return m_pPrivate->ulUploadsQueued;
}

quint32 QDeviceInstance::Get_UploadAnswers()
{
  return m_pPrivate->ulUploadAnswers;
}

QString QDeviceInstance::Get_RecorderStatus()
{
  const StructDeviceInstancePrivate &d = *m_pPrivate;
  return (d.ucLoaded & Loaded_StatusText) ? QString::fromUtf8(d.stStatusFile.clData) : QString();
}

QString QDeviceInstance::Get_ErrorText() const
{
  return m_pPrivate->clErrorText.Text();
}

// The full length of the current wait, not the time left; 0 when no reopening is due.
int QDeviceInstance::Get_RetryDelay() const
{
  return m_pPrivate->clRetryTimer.isActive() ? m_pPrivate->iRetryDelay : 0;
}

bool QDeviceInstance::Is_Stale()
{
  // Waiting to be reopened, a kept link shows what it had before it failed.
  return m_pPrivate->bStale || m_pPrivate->clRetryTimer.isActive();
}

QString QDeviceInstance::Get_Name()
{
  return m_pPrivate->clstrName;
}

QString QDeviceInstance::Get_IpAddress()
{
  return m_pPrivate->clstrIpAddress;
}

// Throws away a state that cannot be used in full, so that nobody works with part of a list. Going
// idle closes the link, and no retry is started, unlike after a read error on a kept link.
void QDeviceInstance::Raw_Drop_Block(const CDeferredText &clMessage)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.clErrorText = Raw_Message(TagError, clMessage);
  d.clCfgItems.clear();
  d.clPending.clear();
  d.ucLoaded &= quint8(~Loaded_Cfg);
  Raw_Set_State(State_Idle, false);
}

// Reads records until the link has no more, a time slice is used up, or a record ends the
// exchange. The lock covers the storing; the job updates are collected meanwhile and signalled
// after it is released, so their listeners can take the mutex themselves.
void QDeviceInstance::Slot_Read_NewData()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return;
  QList<uint> clUpdates;
  bool bRecord = false;
  bool bMore = false;
  QElapsedTimer clSlice;
  clSlice.start();
  {
    QMutexLocker clLock(&m_clMutex);
    for (;;)
    {
      // A recorder may send faster than the viewer stores: the rest is read
      // in later turns of the event loop, so the window keeps answering.
      if (clSlice.elapsed() >= ReadSliceMs)
      {
        bMore = true;
        break;
      }
      // stReceive is reused for each record, so Raw_Dispatch_Record has to copy whatever is to
      // outlast this pass.
      const uint8_t ucResult = d.pclLink->Read_Next(d.stReceive);
      if (ucResult == MONITOR_STREAM_OK)
      {
        bRecord = true;
        if (!Raw_Dispatch_Record())
          break;
        continue;
      }
      if (ucResult == MONITOR_STREAM_NO_DATA)
        break;
      if (ucResult == MONITOR_STREAM_NOT_OPEN)
      {
        // The link announces its closing by a read notification ahead of its
        // status: a kept link is lost here, not given up.
        Raw_Link_Lost(true);
        break;
      }
      {
        const CDeferredText clError =
            DeviceInstance_Phrase(QT_TR_NOOP("Reading data, error %1"), {QString::number(ucResult)});
        // A kept link is reopened: the next connection starts a clean stream.
        if (Raw_Keeps_Link())
          Raw_Retry_Later(clError);
        else
        {
          d.clErrorText = Raw_Message(TagError, clError);
          Raw_Set_State(State_Idle, true);
        }
      }
      break;
    }
    // Taken over while still locked, which leaves the member list empty for the next slice.
    clUpdates.swap(d.clUpdates);
  }
  if (bRecord)
  {
    // Whatever its kind, a record proves the link alive. This restarts the silence that Slot_Watch
    // measures and takes back a stale warning.
    d.tLastRecord = QDateTime::currentMSecsSinceEpoch();
    if (d.bStale)
    {
      d.bStale = false;
      if (d.eState == State_connected)
        d.clStatusText = Raw_Connected_Text();
      emit Signal_NewState(d.clstrIpAddress, d.eState);
    }
  }
  for (const uint ulJob : clUpdates)
    emit Signal_ViewMeasurement_Update(d.ulDeviceNr, ulJob);
  // The flag allows one queued continuation at a time, even if further read notifications arrive
  // before it runs. It is reset before the call so that the continuation can queue the next one.
  if (bMore && !d.bReadQueued)
  {
    d.bReadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]()
        {
          m_pPrivate->bReadQueued = false;
          Slot_Read_NewData();
        },
        Qt::QueuedConnection);
  }
}

// Stores the record in stReceive and tells the read loop whether to go on. A state block opens
// with a start mark that empties the lists, then brings its items, and counts as loaded only at
// its end mark. Record kinds not handled here are skipped without an error.
bool QDeviceInstance::Raw_Dispatch_Record()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  const StructMonitorFileFormat &stItem = d.stReceive;
  switch (stItem.eKind)
  {
  case MonitorFileFormat_Header:
  case MonitorFileFormat_RecordCfg:
  case MonitorFileFormat_EventCfg:
  case MonitorFileFormat_SdrInfo:
  case MonitorFileFormat_AssignRecord:
  case MonitorFileFormat_AssignEvent:
    // Checked before storing, so a recorder that keeps sending items cannot make the list grow
    // without bound.
    if (d.clCfgItems.size() >= MaxCfgItems)
    {
      Raw_Drop_Block(DeviceInstance_Phrase(QT_TR_NOOP("Too many data sets, the device information was dropped!")));
      return false;
    }
    {
      const bool bChanged = Raw_Store_CfgItem(stItem);
      // Within a block Loaded_Cfg is off, so the job data are brought up to date once at the end
      // instead of after each item.
      if (d.ucLoaded & Loaded_Cfg)
      {
        // Outside a state block: a receiver the driver search found later, or a
        // job the recorder changed, must reach the job store now, not at the
        // next block, or its results are dropped until then. The rows show it
        // now too: a job paused, waiting, failed or running again is told by
        // its assignment alone, and no block may follow for a long time.
        Raw_Update_JobData();
        if (bChanged && d.eState == State_connected)
          emit Signal_NewState(d.clstrIpAddress, d.eState);
      }
      return true;
    }
  case MonitorFileFormat_Measurement:
    // Until the configuration is complete, measurements are held in clPending, up to
    // MaxPendingMeasurements of them.
    if (d.ucLoaded & Loaded_Cfg)
      Raw_Store_Measurement(stItem);
    else if (d.clPending.size() < MaxPendingMeasurements)
      d.clPending.append(stItem);
    else
    {
      Raw_Drop_Block(DeviceInstance_Phrase(
          QT_TR_NOOP("Too many measurements before the device information, the data were dropped!")));
      return false;
    }
    return true;
  case MonitorFileFormat_Block:
    if (stItem.stBlock.ucBlockType != 1)
      return true;
    // Both files and the configuration count as missing from here on, so nothing of the previous
    // state mixes with the new one. Get_RecorderStatus returns an empty text until the recorder's
    // status text has been loaded again.
    if (stItem.stBlock.ucStart)
    {
      d.stLocalFile.Clear();
      d.stStatusFile.Clear();
      d.clCfgItems.clear();
      d.clPending.clear();
      d.ucLoaded = 0;
      return true;
    }
    // The end mark is accepted only if the list begins with a header. Loaded_Cfg is set and
    // Raw_Update_JobData runs while clPending is still filled; the held measurements are discarded
    // right after it.
    if (!d.clCfgItems.isEmpty() && d.clCfgItems.first().eKind == MonitorFileFormat_Header)
    {
      d.ucLoaded |= Loaded_Cfg;
      Raw_Update_JobData();
      d.clPending.clear();
      // A whole state came through: the link works, the next failure starts
      // its waits from the beginning.
      d.iRetryDelay = 0;
      d.tStaleLimit = Raw_Stale_Limit(d.clCfgItems, d.stTimeOuts.tStaleMin);
      if (d.eState == State_getCfg)
      {
        // This block is the answer to the last upload, so the upload counts as answered. The
        // exchange resets the flag, and a later block is not credited to it again.
        if (std::exchange(d.bUploadWait, false))
          d.ulUploadAnswers = d.ulUploadSent;
        // The result is inverted: Raw_Next_Request returns true when it has gone idle, and then
        // there is no link left to read from.
        return !Raw_Next_Request();
      }
      emit Signal_NewState(d.clstrIpAddress, d.eState);
      return true;
    }
    Raw_Drop_Block(DeviceInstance_Phrase(QT_TR_NOOP("Not all data sets read!")));
    return false;
  case MonitorFileFormat_File:
    Raw_Receive_File();
    return true;
  default:
    return true;
  }
}

void QDeviceInstance::Slot_Error_Occured(const bool bWrite, const QString &clstrError)
{
  Q_UNUSED(bWrite);
  StructDeviceInstancePrivate &d = *m_pPrivate;
  // The client report can give a more telling reason than the link's own text, which serves when
  // the report has none.
  CDeferredText clReason = d.pclLink ? Raw_Refusal_Reason(d.pclLink->Get_Client_Report()) : CDeferredText();
  if (clReason.IsEmpty())
    clReason = clstrError;
  if (Raw_Keeps_Link())
    Raw_Retry_Later(clReason);
  else
  {
    d.clErrorText = Raw_Message(TagError, clReason);
    Raw_Set_State(State_Idle, true);
  }
}

// Has to be asked before the change to State_Idle, which wipes both the state and the request bit
// it looks at.
bool QDeviceInstance::Raw_Keeps_Link() const
{
  const StructDeviceInstancePrivate &d = *m_pPrivate;
  return d.eState == State_connected || (d.usRequest & Request_KeepConnection);
}

// Closes the link but keeps its requests, and doubles the wait with each failure in a row. With
// tRetry 2000 and tRetryMax 30000 the waits are 2000, 4000, 8000, 16000 and then 30000 ms. An
// empty reason leaves the error text untouched.
void QDeviceInstance::Raw_Retry_Later(const CDeferredText &clReason)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!clReason.IsEmpty())
    d.clErrorText = Raw_Message(TagError, clReason);
  // Saved because going idle clears the word, and marked as kept because the link may have been
  // known as such by its state alone.
  const quint16 usRequest = d.usRequest | Request_KeepConnection;
  d.iRetryDelay =
      d.iRetryDelay <= 0 ? d.stTimeOuts.tRetry : std::min(d.iRetryDelay * 2, std::max(d.stTimeOuts.tRetryMax, 1));
  // The wait runs before the idle report goes out, so the poll that answers
  // it finds the link waiting.
  d.clRetryTimer.start(d.iRetryDelay);
  Raw_Set_State(State_Idle, true);
  d.usRequest = usRequest;
}

void QDeviceInstance::Slot_Retry()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  // If something else has started the link or emptied the word in the meantime, the wait has lost
  // its purpose.
  if (d.eState != State_Idle || d.usRequest == 0)
    return;
  // The document starts it within its limit on recorders served at once.
  if (isSignalConnected(QMetaMethod::fromSignal(&QVirtualDeviceInstance::Signal_NewState)))
    emit Signal_NewState(d.clstrIpAddress, d.eState);
  else
    Raw_Poll();
}

// Covers the two cases clTimer does not: an attempt without an answer, and a connected link that
// has gone silent. While the state is read or settings are sent, clTimer sets the limit instead.
void QDeviceInstance::Slot_Watch()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();
  if (d.eState == State_connecting)
  {
    if (tNow - d.tConnectStart < d.stTimeOuts.tConnect)
      return;
    if (Raw_Keeps_Link())
      Raw_Retry_Later(DeviceInstance_Phrase(QT_TR_NOOP("timed out")));
    else
    {
      d.clErrorText = Raw_Message(TagError, DeviceInstance_Phrase(QT_TR_NOOP("timed out")));
      Raw_Set_State(State_Idle, true);
    }
    return;
  }
  // A limit of 0 comes from Raw_Stale_Limit when no job is expected to deliver, so silence is
  // normal then.
  if (d.eState != State_connected || d.tStaleLimit <= 0)
    return;
  const qint64 tSilent = tNow - d.tLastRecord;
  // With a limit of 30000 the link is marked stale after 30 s of silence and closed for a retry
  // after 60 s. The longer span is tested first, so a late tick goes straight to closing.
  if (tSilent >= 2 * d.tStaleLimit)
  {
    Raw_Retry_Later(
        DeviceInstance_Phrase(QT_TR_NOOP("no data for %1 s, the link was closed"), {QString::number(tSilent / 1000)}));
    return;
  }
  // bStale keeps the warning from being signalled again at each tick.
  if (tSilent >= d.tStaleLimit && !d.bStale)
  {
    d.bStale = true;
    d.clStatusText = Raw_Message(TagWarning, DeviceInstance_Phrase(QT_TR_NOOP("no data for %1 s, the link is stale"),
                                                                   {QString::number(tSilent / 1000)}));
    emit Signal_NewState(d.clstrIpAddress, d.eState);
  }
}

// Without this first test the second report would count as another failure and double the wait.
// Callers choose whether an already idle instance is signalled again; a known reason forces it, so
// that the error gets shown.
void QDeviceInstance::Raw_Link_Lost(bool bForceSignal)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  // The link reports its end twice (a read notification, then its status).
  if (d.eState == State_Idle && d.clRetryTimer.isActive())
    return;
  const CDeferredText clReason = d.pclLink ? Raw_Refusal_Reason(d.pclLink->Get_Client_Report()) : CDeferredText();
  if (Raw_Keeps_Link())
    Raw_Retry_Later(clReason.IsEmpty() ? DeviceInstance_Phrase(QT_TR_NOOP("connection closed by the recorder"))
                                       : clReason);
  else
  {
    if (!clReason.IsEmpty())
      d.clErrorText = Raw_Message(TagError, clReason);
    Raw_Set_State(State_Idle, bForceSignal || !clReason.IsEmpty());
  }
}

// An empty result means that the report explains nothing, and the caller supplies its own wording.
// Once data have been received, a closed connection is no longer read as a refusal.
CDeferredText QDeviceInstance::Raw_Refusal_Reason(const QOndavisNetCom::StructClientReport &stReport)
{
  if (stReport.bConnected)
  {
    // The recorder serves one viewer and turns others away by closing them
    // at once, before it sends anything.
    if (!stReport.bReceived && (stReport.eError == QAbstractSocket::RemoteHostClosedError ||
                                stReport.eError == QAbstractSocket::UnknownSocketError))
      return DeviceInstance_Phrase(QT_TR_NOOP("another viewer is served"));
    return CDeferredText();
  }
  switch (stReport.eError)
  {
  case QAbstractSocket::ConnectionRefusedError:
    return DeviceInstance_Phrase(QT_TR_NOOP("connection refused"));
  case QAbstractSocket::HostNotFoundError:
  case QAbstractSocket::NetworkError:
    return DeviceInstance_Phrase(QT_TR_NOOP("host unreachable"));
  case QAbstractSocket::SocketTimeoutError:
    return DeviceInstance_Phrase(QT_TR_NOOP("timed out"));
  default:
    return CDeferredText();
  }
}

void QDeviceInstance::Slot_Status(const bool bWrite, const unsigned int ulStatus)
{
  Q_UNUSED(bWrite);
  StructDeviceInstancePrivate &d = *m_pPrivate;
  switch (ulStatus)
  {
  case 0:
    Raw_Next_Request();
    break;
  case 1:
    Raw_Link_Lost(false);
    break;
  case 2:
    // Outside the three upload states this report is ignored; otherwise it would stop the limit of
    // a state read in progress and move the request word on too early.
    if (d.eState != State_sendRecordCfg && d.eState != State_sendLocalCfg && d.eState != State_sendAlignment)
      break;
    d.clTimer.stop();
    d.clStatusText = CDeferredText(
        nullptr, "<Send>%1: %2",
        {Raw_TimeText(QDateTime::currentDateTime()), DeviceInstance_Phrase(QT_TR_NOOP("Settings send."))});
    emit Signal_NewState(d.clstrIpAddress, d.eState);
    // Request_GetCfg was set when the upload was handed to the link, so this call normally goes on
    // to read back the state with the long limit.
    Raw_Next_Request();
    break;
  default:
    break;
  }
}

void QDeviceInstance::Slot_timeout()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  const quint16 usRequest = d.usRequest;
  if (d.eState == State_connected)
  {
    Raw_Set_State(State_Idle, false);
    d.usRequest |= usRequest;
    Set_PermanentConnection(true);
    return;
  }
  CDeferredText clMessage;
  switch (d.eState)
  {
  case State_Idle:
  case State_connecting:
    break;
  case State_getCfg:
    clMessage = DeviceInstance_Phrase(QT_TR_NOOP("Time out for geting device information!"));
    break;
  case State_sendRecordCfg:
    clMessage = DeviceInstance_Phrase(QT_TR_NOOP("Time out for sending new record settings!"));
    break;
  case State_sendLocalCfg:
    clMessage = DeviceInstance_Phrase(QT_TR_NOOP("Time out for sending new device configuration!"));
    break;
  case State_sendAlignment:
    clMessage = DeviceInstance_Phrase(QT_TR_NOOP("Time out for sending new alignment configuration!"));
    break;
  default:
    clMessage = DeviceInstance_Phrase(QT_TR_NOOP("Time out for operation %1"), {QString::number(int(d.eState))});
    break;
  }
  // The message survives the change to idle, because State_Idle replaces the status text only
  // after State_connected or when a link is ended on purpose.
  if (!clMessage.IsEmpty())
    d.clStatusText = Raw_Message(TagError, clMessage);
  // The recorder did not answer an upload with its new state: what the list
  // shows may never have reached it, so the edit is undone and the state read.
  const bool bUploadLost = d.eState == State_getCfg && d.bUploadWait;
  d.bUploadWait = false;
  Raw_Set_State(State_Idle, false);
  // A lost upload is also entered as answered, so a caller comparing the two counters is not left
  // waiting. The remaining requests come back only for a kept link; the state read is asked for in
  // either case.
  if (bUploadLost)
  {
    Restore_Backup();
    d.ulUploadAnswers = d.ulUploadSent;
    d.usRequest |= Request_GetCfg;
    if (usRequest & Request_KeepConnection)
      d.usRequest |= usRequest;
    Raw_Poll();
    return;
  }
  if (usRequest & Request_KeepConnection)
  {
    // Reopened after a wait, like any kept link that failed.
    d.usRequest = usRequest;
    // Passing no reason leaves the timeout message visible as the status text. The state is idle
    // already, so this call signals and starts the wait without clearing the word.
    Raw_Retry_Later(QString());
  }
}

// Works out how long a healthy link may stay silent, in milliseconds. With tStaleMin 30000 and
// running periodic jobs of 5000 and 20000, the limit is 3 * 20000 = 60000; with a loop job alone
// it is 30000. A result of 0 turns the silence check off.
qint64 QDeviceInstance::Raw_Stale_Limit(const QList<StructMonitorFileFormat> &clCfgItems, int tStaleMin)
{
  // Only jobs that run: a frozen job, one without its receiver, one in error
  // or one the recorder finds quiet, waiting for another job or paused for
  // the job editor delivers nothing, and its silence says
  // nothing about the link.
  QList<uint32_t> clDetected;
  // Receivers are gathered in a pass of their own, so the result does not depend on whether an
  // assignment stands before or after its receiver in the list.
  for (const StructMonitorFileFormat &stItem : clCfgItems)
    if (stItem.eKind == MonitorFileFormat_SdrInfo && (stItem.stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED))
      clDetected.append(stItem.stSdrInfo.SdrNr);
  bool bRunning = false;
  qint64 tLongest = 0;
  for (const StructMonitorFileFormat &stItem : clCfgItems)
  {
    if (stItem.eKind != MonitorFileFormat_AssignRecord)
      continue;
    const StructMonitorAssignRecord &stAssign = stItem.stAssignRecord;
    // The job state sits in the low four bits; a status of 0x12 gives 2, and that job is left out.
    const uint64_t ullJobState = stAssign.ullVisibleStatus & 0x0F;
    if (!clDetected.contains(stAssign.SdrNr) || (stAssign.ucRunType & AssignRunType_Frozen) || ullJobState == 2 ||
        ullJobState == 4 || ullJobState == 6 || ullJobState == 7 || ullJobState == 8)
      continue;
    // A loop job counts as running but has no period to add. Other schedules give no regular
    // results and do not count.
    switch (stAssign.ucRunType & AssignRunType_ScheduleMask)
    {
    case AssignRunType_Loop:
      bRunning = true;
      break;
    case AssignRunType_Periodic:
      bRunning = true;
      tLongest = std::max<qint64>(tLongest, stAssign.tPeriod);
      break;
    default:
      break;
    }
  }
  if (!bRunning)
    return 0;
  // Three periods: one late result is no reason to doubt the link.
  return std::max<qint64>(tStaleMin, 3 * tLongest);
}

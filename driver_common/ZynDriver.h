/*
 * The receiver-driver interface: the ten plain C functions every driver plug-in
 * (OndavisDriver_<name>.so) exports, the optional ones a plug-in may add, and
 * the fixed-size records they exchange.
 *
 * This header is the whole contract between the recorder and a driver, so it is
 * plain C (usable from C and C++), holds no std:: or Qt type, and asserts the
 * size and the offsets of every record: a change that moves a byte does not
 * build. Records are little-endian with natural alignment; reserved fields are
 * written 0 and ignored when read. Every record that can change carries a
 * version as its first field.
 *
 * Calling order: load, bind all ten functions by name (and the optional ones
 * the library has), ZynDriver_Init({1, 3}), searches and jobs,
 * ZynDriver_StopRecord for every job, ZynDriver_Deinit, unload. ZynDriver_Init
 * may follow ZynDriver_Deinit again (restart).
 *
 * Ownership across the boundary:
 * - What the caller passes in (search request, record configuration) is copied
 *   before the export returns. The caller's pUserData must stay valid until
 *   ZynDriver_Deinit has returned.
 * - What the driver passes out stays in driver memory and is only lent:
 *   a result record during its callback, and its value arrays (pfValues) until
 *   the driver's next result from the same receiver (of any job: one device
 *   thread reuses its arrays); the device list and its
 *   descriptors until the driver's next search run or a receiver is added or
 *   removed; an event record during its callback and its text until the
 *   driver's next event. A caller that needs any of it later copies it inside
 *   the callback (the recorder copies whole records and the values it keeps).
 * - Callbacks run on driver threads, must return quickly and must not call
 *   into the driver. ZynDriver_Deinit stops every driver thread before it
 *   returns: no callback runs after it.
 *
 * Exports never throw and return an EnumZynDriverError value (0 success).
 */
#ifndef ONDAVIS_ZYNDRIVER_H
#define ONDAVIS_ZYNDRIVER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZYN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZYN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Plug-ins are built with hidden visibility; only the exports are seen. */
#if defined(__GNUC__) || defined(__clang__)
#define ZYN_DRIVER_EXPORT __attribute__((visibility("default")))
#else
#define ZYN_DRIVER_EXPORT
#endif

/* Plain C linkage for every declaration below, from C and C++ alike. */
#ifdef __cplusplus
#define ZYN_EXTERN_C_BEGIN                                                                                             \
  extern "C"                                                                                                           \
  {
#define ZYN_EXTERN_C_END }
#else
#define ZYN_EXTERN_C_BEGIN
#define ZYN_EXTERN_C_END
#endif

ZYN_EXTERN_C_BEGIN

/* Versions the caller passes to ZynDriver_Init and the record versions. */
#define ZYN_DRIVER_STRUCT_VERSION 1
#define ZYN_DRIVER_API_LEVEL 3
#define ZYN_DRIVER_INFO_VERSION 1
#define ZYN_SEARCH_REQUEST_VERSION 1
#define ZYN_RECORD_CFG_VERSION 3
#define ZYN_RECORD_RESULT_VERSION 5
#define ZYN_RECORD_EVENT_KIND 1
#define ZYN_RECORD_PLAN_VERSION 1

/* Value of the gain and attenuator fields when none is set. */
#define ZYN_VALUE_NONE ((int16_t)-32768)
/* Receiver temperature (tenths of a degree) when the receiver has none;
   readers also take 32767 as none. */
#define ZYN_TEMPERATURE_NONE ((int16_t)-32768)
#define ZYN_TEMPERATURE_NONE_ALT ((int16_t)32767)
/* Whole degrees in a signed byte (measurement records): -128 means none. */
#define ZYN_TEMPERATURE_DEGREES_NONE ((int8_t)-128)
/* aiExtra of a result when the driver has no such value. */
#define ZYN_EXTRA_NONE ((int32_t)(-2147483647 - 1))
/* uiFlags of a result: the receiver's input went beyond its range while the
   result was measured, so its levels are not valid. Drivers that cannot tell
   leave the field 0. */
#define ZYN_RESULT_FLAG_OVERLOAD 0x00000001u

/* Result of every export and code of every driver event. */
typedef enum EnumZynDriverError
{
  ZynDriver_Ok = 0,
  ZynDriver_GeneralError = -1,
  ZynDriver_VersionNotSupported = -2,
  ZynDriver_NotSupported = -3,
  ZynDriver_UnknownRecordHandle = -4,
  /* As an event: the receiver was lost or is not present; search again. */
  ZynDriver_UnknownDriverHandle = -5,
  ZynDriver_NoThread = -6,
  ZynDriver_RecordRunning = -7,
  /* As an event: the job failed to start or was interrupted. */
  ZynDriver_RecordFailed = -8,
  ZynDriver_InvalidArgument = -9,
  /* Event codes only. */
  ZynDriver_DeviceIncompatible = -10,
  ZynDriver_NoResponse = -11
} EnumZynDriverError;

/* Caller to ZynDriver_Init. */
typedef struct StructZynDriverVersion
{
  int32_t iStructVersion; /* must be 1 */
  int32_t iApiLevel;      /* must be 3 */
} StructZynDriverVersion;

/* Filled by ZynDriver_Init; the caller sets iVersion to 1 first. */
typedef struct StructZynDriverInfo
{
  int32_t iVersion;
  /* Driver property words; the fourth is a capability word whose bits 0x04,
     0x08 and 0x10 say that receivers can be added by address. */
  int32_t aiProperty[4];
  uint32_t uiReserved;
  char szName[80];
  /* "V%u.%u.%u.%u" of uiFileVersion, most significant byte first. */
  char szVersion[20];
  /* major << 24 | minor << 16 | build << 8 | revision */
  uint32_t uiFileVersion;
} StructZynDriverInfo;

typedef struct StructZynSdrDevice StructZynSdrDevice;

/* Called once at the end of every search run, on a driver thread, with the
   head of the driver's device list (null when the driver knows no receiver).
   The list is lent as described at the top of this file. */
typedef void (*ZynSearchCallback)(void *pUserData, const StructZynSdrDevice *pFirst);

/* Caller to ZynDriver_Search; copied by the driver. */
typedef struct StructZynSearchRequest
{
  int32_t iVersion;              /* must be 1 */
  char szText[128];              /* the recorder sends an empty text */
  void *pUserData;               /* handed back to the callback */
  ZynSearchCallback pfnCallback; /* required */
} StructZynSearchRequest;

/* Range, gain, attenuator and sample-rate flag words use only their low byte.
   HDR entries serve detector 4, normal entries detectors 0 to 3. */
typedef struct StructZynFreqRange
{
  int32_t iFlags; /* bit 1 excluded band, bit 2 HDR, bit 3 normal */
  uint64_t ullMinHz;
  uint64_t ullMaxHz;
  uint64_t ullStepHz;
  uint64_t ullExcludedLowHz; /* only with flag bit 1 */
  uint64_t ullExcludedHighHz;
} StructZynFreqRange;

typedef struct StructZynGainRange
{
  int32_t iFlags; /* bits 1, 2 passed on; bit 3 HDR; bit 4 normal */
  int16_t sMin;
  int16_t sMax;
  int16_t sStep;            /* a valid gain is a multiple of it; 0 = any value in range */
  int16_t asCorrection[32]; /* -32768 = none */
  uint8_t aucParam[3];
} StructZynGainRange;

typedef struct StructZynAttenuator
{
  int32_t iFlags; /* bit 1 passed on; bit 2 HDR; bit 3 normal */
  int32_t iValue; /* dB */
} StructZynAttenuator;

typedef struct StructZynSampleRate
{
  int32_t iFlags; /* bit 1 passed on; bit 2 HDR rate; bit 3 normal rate */
  uint64_t aullRateHz[4];
  uint64_t ullBandwidthHz;
  uint8_t ucSampleBits;
} StructZynSampleRate;

/* One row of FFT resolutions at one sample rate; a job picks a column. */
typedef struct StructZynFftRow
{
  int16_t sFlags; /* non-zero: row exists; bit 5 steps may be joined; bit 6 HDR; bit 8 normal */
  uint16_t usRetuneMs;
  uint8_t ucBlockMs; /* 0 means 100 */
  float fMaxSpanHz;
  float afResolutionHz[16]; /* <= 0: column does not exist */
  float fSampleRateHz;
} StructZynFftRow;

/* One receiver: driver-owned, linked into the device list through pNext. */
struct StructZynSdrDevice
{
  int32_t iDeviceKind;
  int32_t iDeviceId; /* passed back in StructZynRecordCfg::iDeviceId */
  char szAddress[128];
  uint8_t ucAddressKey; /* 1: szAddress identifies the receiver, else szSerial */
  StructZynSdrDevice *pNext;
  uint8_t ucValid;   /* non-zero once identified and filled */
  uint64_t ullFlags; /* bit 0 aligned, 1 alignment old, 2 GPS aligned, 3 temperature */
  char szVersion[80];
  char szSerial[128];
  char szManufacturer[80];
  uint8_t ucReserved;
  int32_t aiParam[3];
  uint8_t ucTableKind;
  uint32_t uiTableValue;
  uint64_t aullTableA[16];
  uint64_t aullTableB[16];
  uint64_t ullReserved;
  int32_t iRangeCount;
  StructZynFreqRange aRange[4];
  int32_t iGainCount;
  StructZynGainRange aGain[4];
  int32_t iAttenuatorCount;
  StructZynAttenuator aAttenuator[8];
  int32_t iSampleRateCount;
  StructZynSampleRate aSampleRate[32];
  int32_t iFftRowCount;
  StructZynFftRow aFftRow[16];
};

typedef struct StructZynRecordResult StructZynRecordResult;
typedef struct StructZynRecordEvent StructZynRecordEvent;

/* Called on a driver thread for every result of a job. pResult and its value
   arrays are lent: see the top of this file. */
typedef void (*ZynResultCallback)(void *pUserData, uint64_t uiJobSeq, const StructZynRecordResult *pResult);
/* Called on a driver thread when a job fails or its receiver is lost; the job
   has ended then. pEvent is lent: see the top of this file. */
typedef void (*ZynEventCallback)(void *pUserData, uint64_t uiJobSeq, const StructZynRecordEvent *pEvent);

/* The record configuration of one job; copied by ZynDriver_StartRecord. */
typedef struct StructZynRecordCfg
{
  int32_t iVersion; /* 3 */
  int32_t iDeviceId;
  uint16_t usReserved;
  char szDevice[190]; /* the receiver's szAddress */
  void *pUserData;    /* handed back to both callbacks */
  uint64_t uiJobSeq;  /* handed back to both callbacks; never 0 or all ones */
  ZynResultCallback pfnResult;
  ZynEventCallback pfnEvent;
  int32_t iReceiver;
  int32_t iStream;
  uint8_t ucHardwareCentre;
  uint64_t aullReserved[2];
  uint8_t ucGainSet;
  int16_t sGain; /* -32768 when not set */
  uint8_t ucAttenuatorSet;
  int16_t sAttenuator; /* dB; -32768 when not set */
  float fLevelOffset;  /* hundredths of a dB */
  uint32_t uiReserved;
  int32_t iRecordType; /* 2 = spectrum */
  int64_t llCentreHz;
  uint64_t ullSpanHz;
  uint16_t usResolution;  /* FFT row << 4 | column */
  uint16_t usPoints;      /* 0: derived from span and resolution */
  uint64_t ullDurationMs; /* 0: until stopped */
  int32_t iDetector;      /* 0 min, 1 max, 2 average, 3 all three, 4 HDR */
  uint32_t uiMeasureTimeMs;
} StructZynRecordCfg;

typedef struct StructZynValueBlock
{
  int32_t iKind; /* 0 minimum, 1 maximum, 2 average, 4 HDR */
  uint32_t uiCount;
  uint32_t uiCapacity;
  /* dBm per bin from the lowest frequency up, FLT_MIN for a bin without data.
     Driver memory, valid until the driver's next result from the same
     receiver; copy the values inside the callback to keep them. */
  float *pfValues;
} StructZynValueBlock;

/* One result of a job; driver-owned, valid during the callback. */
struct StructZynRecordResult
{
  int32_t iVersion; /* 5 */
  int32_t iHandle;
  int32_t iReceiver;
  int32_t iStream;
  int64_t tStart; /* first sample, ms since the epoch (UTC) */
  uint32_t uiDurationMs;
  uint8_t ucLast;  /* last result of the job; no event follows */
  uint8_t ucValid; /* the value blocks hold data */
  uint64_t ullStartHz;
  uint64_t ullStopHz;
  uint8_t ucGainSet;
  int16_t sGain;
  uint8_t ucAttenuatorSet;
  int16_t sAttenuator;
  /* Tenths of a degree Celsius; ZYN_TEMPERATURE_NONE when the receiver has
     none (see ZynDriverTemperatureDegrees for the stored form). */
  int16_t sTemperature;
  uint16_t usReserved;
  int32_t aiExtra[2]; /* ZYN_EXTRA_NONE when the driver has no such value */
  uint32_t uiPoints;
  uint8_t ucBlockCount; /* 1 to 3 */
  uint32_t uiMeasureTimeMs;
  uint32_t uiPlannedMs;
  uint32_t uiFlags; /* ZYN_RESULT_FLAG_* */
  StructZynValueBlock aBlock[3];
  float fExtraLevel; /* FLT_MIN: none */
  float fLevelOffsetDb;
  float fResolutionHz;
  uint16_t usResolution;
};

/* A job's failure; driver-owned and reused. */
struct StructZynRecordEvent
{
  int32_t iKind; /* 1 */
  int32_t iHandle;
  int32_t iCode;          /* an EnumZynDriverError value */
  const char *pszMessage; /* may be null; valid until the driver's next event */
};

/*
 * The ten exports. Null pointers never crash an export:
 * - ZynDriver_Init, ZynDriver_GetToken, ZynDriver_StartRecord and
 *   ZynDriver_GetDeviceList return -1 for a null pointer (GetDeviceList also
 *   -3 when unsupported);
 * - ZynDriver_Search ignores a null request, a version other than 1 and a
 *   missing callback (0 or a negative code, never a callback);
 * - ZynDriver_AddNewDevice and ZynDriver_DeleteDevice return -9 for a null or
 *   empty address (-3 when unsupported).
 */

/* -1 for a null pointer; -2 unless {1, 3} and pstInfo->iVersion 1 (nothing
   written then); otherwise fills pstInfo and starts the driver. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_Init(const StructZynDriverVersion *pstVersion, StructZynDriverInfo *pstInfo);
/* Stops all work; no callback runs after it returns. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_Deinit(void);
/* One search run; its end is reported through pfnCallback. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_Search(const StructZynSearchRequest *pstRequest);
ZYN_DRIVER_EXPORT int32_t ZynDriver_SearchStop(void);
/* Registers a receiver that a search cannot find by itself. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_AddNewDevice(int32_t iAddressKind, const char *pszAddress, uint8_t ucValue);
ZYN_DRIVER_EXPORT int32_t ZynDriver_DeleteDevice(const char *pszAddress);
/* The current device list without a search; lent like a search result. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_GetDeviceList(const StructZynSdrDevice **ppFirst);
/* Queues one job and returns its handle; the configuration is checked later
   and a bad one ends with an event. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_StartRecord(const StructZynRecordCfg *pstCfg, int32_t *piHandle);
/* Ends a job; the recorder passes mode 1. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_StopRecord(int32_t iHandle, int32_t iMode);
/* -1 for a null pointer, otherwise both outputs 0 and -3: no driver has it. */
ZYN_DRIVER_EXPORT int32_t ZynDriver_GetToken(uint64_t *pullToken, int32_t *piTokenCount);

/* Function types for binding the exports by name at run time. */
typedef int32_t (*PfnZynDriver_Init)(const StructZynDriverVersion *, StructZynDriverInfo *);
typedef int32_t (*PfnZynDriver_Deinit)(void);
typedef int32_t (*PfnZynDriver_Search)(const StructZynSearchRequest *);
typedef int32_t (*PfnZynDriver_SearchStop)(void);
typedef int32_t (*PfnZynDriver_AddNewDevice)(int32_t, const char *, uint8_t);
typedef int32_t (*PfnZynDriver_DeleteDevice)(const char *);
typedef int32_t (*PfnZynDriver_GetDeviceList)(const StructZynSdrDevice **);
typedef int32_t (*PfnZynDriver_StartRecord)(const StructZynRecordCfg *, int32_t *);
typedef int32_t (*PfnZynDriver_StopRecord)(int32_t, int32_t);
typedef int32_t (*PfnZynDriver_GetToken)(uint64_t *, int32_t *);

/*
 * Optional exports: a caller binds each one the library has and goes without
 * the others; a library without them loads and runs as before.
 *
 * ZynDriver_CheckRecord: whether the driver can run a job on a receiver, by
 * the same check a job of ZynDriver_StartRecord meets before it runs. pstCfg
 * is filled as for ZynDriver_StartRecord (callbacks included); pstDevice is
 * the receiver's descriptor as a search lent it, or a copy. 0 when the job can
 * run; otherwise ZynDriver_RecordFailed and, when ppszMessage is given, the
 * driver's reason, valid until the driver's next ZynDriver_Init (the caller
 * copies it). -1 for a null pstCfg or pstDevice. Starts nothing, calls no
 * callback, changes nothing; callable from any thread between ZynDriver_Init
 * and ZynDriver_Deinit.
 */
ZYN_DRIVER_EXPORT int32_t ZynDriver_CheckRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                const char **ppszMessage);

typedef int32_t (*PfnZynDriver_CheckRecord)(const StructZynRecordCfg *, const StructZynSdrDevice *, const char **);

/* The driver's plan of a job (ZynDriver_PlanRecord). The caller zeroes it and
   sets iVersion; a driver writes only the fields of the versions it knows. */
typedef struct StructZynRecordPlan
{
  int32_t iVersion; /* 1 */
  /* Planned time of one result, one pass over the whole band (for a sweep:
     its steps times their dwell and retune), in ms; 0 when not known. A run
     ends with the result that reaches its time limit, so it may take the time
     limit plus one such pass. */
  uint32_t uiResultMs;
  uint64_t aullReserved[3];
} StructZynRecordPlan;

/*
 * ZynDriver_PlanRecord: how long the driver plans one result of a job to take,
 * by the same planning a job of ZynDriver_StartRecord runs with. pstCfg and
 * pstDevice as for ZynDriver_CheckRecord. 0 with pstPlan filled; -1 for a null
 * pointer; -2 for a plan version the driver does not know (nothing written;
 * the caller goes without); ZynDriver_RecordFailed when the job cannot be
 * planned. Starts nothing, calls no callback, changes nothing; callable from
 * any thread between ZynDriver_Init and ZynDriver_Deinit.
 */
ZYN_DRIVER_EXPORT int32_t ZynDriver_PlanRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                               StructZynRecordPlan *pstPlan);

typedef int32_t (*PfnZynDriver_PlanRecord)(const StructZynRecordCfg *, const StructZynSdrDevice *,
                                           StructZynRecordPlan *);

/* X(name) for each optional export. */
#define ZYN_DRIVER_FOR_EACH_OPTIONAL_EXPORT(X) X(ZynDriver_CheckRecord) X(ZynDriver_PlanRecord)

/* X(name) for each of the ten exports, in binding order. */
#define ZYN_DRIVER_FOR_EACH_EXPORT(X)                                                                                  \
  X(ZynDriver_Init)                                                                                                    \
  X(ZynDriver_Deinit)                                                                                                  \
  X(ZynDriver_Search)                                                                                                  \
  X(ZynDriver_SearchStop)                                                                                              \
  X(ZynDriver_AddNewDevice)                                                                                            \
  X(ZynDriver_DeleteDevice)                                                                                            \
  X(ZynDriver_GetDeviceList)                                                                                           \
  X(ZynDriver_StartRecord)                                                                                             \
  X(ZynDriver_StopRecord)                                                                                              \
  X(ZynDriver_GetToken)

/* The text a caller shows for a result code (empty for success). */
static inline const char *ZynDriverErrorText(int32_t iCode)
{
  switch (iCode)
  {
  case ZynDriver_Ok:
    return "";
  case ZynDriver_GeneralError:
    return "General error";
  case ZynDriver_VersionNotSupported:
    return "Version of structur (or API level by InitZynDriver) is not supported";
  case ZynDriver_NotSupported:
    return "Function is not supported by driver";
  case ZynDriver_UnknownRecordHandle:
    return "Record handle is unknown";
  case ZynDriver_UnknownDriverHandle:
    return "Driver handle is unknown";
  case ZynDriver_NoThread:
    return "No memory can not start thread....";
  case ZynDriver_RecordRunning:
    return "Record already running";
  case ZynDriver_RecordFailed:
    return "Can not open/start record/interrupted record";
  default:
    return "Unknown error code";
  }
}

/* A result's temperature in whole degrees for a signed byte, truncated toward
   zero; -128 when the driver has none. Real values stay within -127..127 so
   that they never read as "none". */
static inline int8_t ZynDriverTemperatureDegrees(int16_t sTenths)
{
  if (sTenths == ZYN_TEMPERATURE_NONE || sTenths == ZYN_TEMPERATURE_NONE_ALT)
    return ZYN_TEMPERATURE_DEGREES_NONE;
  int iDegrees = sTenths / 10; /* C and C++ both truncate toward zero */
  if (iDegrees > 127)
    iDegrees = 127;
  if (iDegrees < -127)
    iDegrees = -127;
  return (int8_t)iDegrees;
}

ZYN_EXTERN_C_END

/* Layout: the recorder, the drivers and older builds rely on these bytes. */
#define ZYN_ASSERT_SIZE(type, size) ZYN_STATIC_ASSERT(sizeof(type) == (size), #type " size")
#define ZYN_ASSERT_AT(type, field, off) ZYN_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field)

ZYN_STATIC_ASSERT(sizeof(void *) == 8, "the interface is defined for 64-bit pointers");
ZYN_STATIC_ASSERT(sizeof(float) == 4, "float is IEEE single precision");

ZYN_ASSERT_SIZE(StructZynDriverVersion, 8);
ZYN_ASSERT_AT(StructZynDriverVersion, iApiLevel, 4);

ZYN_ASSERT_SIZE(StructZynDriverInfo, 128);
ZYN_ASSERT_AT(StructZynDriverInfo, aiProperty, 4);
ZYN_ASSERT_AT(StructZynDriverInfo, uiReserved, 20);
ZYN_ASSERT_AT(StructZynDriverInfo, szName, 24);
ZYN_ASSERT_AT(StructZynDriverInfo, szVersion, 104);
ZYN_ASSERT_AT(StructZynDriverInfo, uiFileVersion, 124);

ZYN_ASSERT_SIZE(StructZynSearchRequest, 152);
ZYN_ASSERT_AT(StructZynSearchRequest, szText, 4);
ZYN_ASSERT_AT(StructZynSearchRequest, pUserData, 136);
ZYN_ASSERT_AT(StructZynSearchRequest, pfnCallback, 144);

ZYN_ASSERT_SIZE(StructZynFreqRange, 48);
ZYN_ASSERT_AT(StructZynFreqRange, ullMinHz, 8);
ZYN_ASSERT_AT(StructZynFreqRange, ullMaxHz, 16);
ZYN_ASSERT_AT(StructZynFreqRange, ullStepHz, 24);
ZYN_ASSERT_AT(StructZynFreqRange, ullExcludedLowHz, 32);
ZYN_ASSERT_AT(StructZynFreqRange, ullExcludedHighHz, 40);

ZYN_ASSERT_SIZE(StructZynGainRange, 80);
ZYN_ASSERT_AT(StructZynGainRange, sMin, 4);
ZYN_ASSERT_AT(StructZynGainRange, sMax, 6);
ZYN_ASSERT_AT(StructZynGainRange, sStep, 8);
ZYN_ASSERT_AT(StructZynGainRange, asCorrection, 10);
ZYN_ASSERT_AT(StructZynGainRange, aucParam, 74);

ZYN_ASSERT_SIZE(StructZynAttenuator, 8);
ZYN_ASSERT_AT(StructZynAttenuator, iValue, 4);

ZYN_ASSERT_SIZE(StructZynSampleRate, 56);
ZYN_ASSERT_AT(StructZynSampleRate, aullRateHz, 8);
ZYN_ASSERT_AT(StructZynSampleRate, ullBandwidthHz, 40);
ZYN_ASSERT_AT(StructZynSampleRate, ucSampleBits, 48);

ZYN_ASSERT_SIZE(StructZynFftRow, 80);
ZYN_ASSERT_AT(StructZynFftRow, usRetuneMs, 2);
ZYN_ASSERT_AT(StructZynFftRow, ucBlockMs, 4);
ZYN_ASSERT_AT(StructZynFftRow, fMaxSpanHz, 8);
ZYN_ASSERT_AT(StructZynFftRow, afResolutionHz, 12);
ZYN_ASSERT_AT(StructZynFftRow, fSampleRateHz, 76);

ZYN_ASSERT_SIZE(StructZynSdrDevice, 4424);
ZYN_ASSERT_AT(StructZynSdrDevice, iDeviceId, 4);
ZYN_ASSERT_AT(StructZynSdrDevice, szAddress, 8);
ZYN_ASSERT_AT(StructZynSdrDevice, ucAddressKey, 136);
ZYN_ASSERT_AT(StructZynSdrDevice, pNext, 144);
ZYN_ASSERT_AT(StructZynSdrDevice, ucValid, 152);
ZYN_ASSERT_AT(StructZynSdrDevice, ullFlags, 160);
ZYN_ASSERT_AT(StructZynSdrDevice, szVersion, 168);
ZYN_ASSERT_AT(StructZynSdrDevice, szSerial, 248);
ZYN_ASSERT_AT(StructZynSdrDevice, szManufacturer, 376);
ZYN_ASSERT_AT(StructZynSdrDevice, ucReserved, 456);
ZYN_ASSERT_AT(StructZynSdrDevice, aiParam, 460);
ZYN_ASSERT_AT(StructZynSdrDevice, ucTableKind, 472);
ZYN_ASSERT_AT(StructZynSdrDevice, uiTableValue, 476);
ZYN_ASSERT_AT(StructZynSdrDevice, aullTableA, 480);
ZYN_ASSERT_AT(StructZynSdrDevice, aullTableB, 608);
ZYN_ASSERT_AT(StructZynSdrDevice, ullReserved, 736);
ZYN_ASSERT_AT(StructZynSdrDevice, iRangeCount, 744);
ZYN_ASSERT_AT(StructZynSdrDevice, aRange, 752);
ZYN_ASSERT_AT(StructZynSdrDevice, iGainCount, 944);
ZYN_ASSERT_AT(StructZynSdrDevice, aGain, 948);
ZYN_ASSERT_AT(StructZynSdrDevice, iAttenuatorCount, 1268);
ZYN_ASSERT_AT(StructZynSdrDevice, aAttenuator, 1272);
ZYN_ASSERT_AT(StructZynSdrDevice, iSampleRateCount, 1336);
ZYN_ASSERT_AT(StructZynSdrDevice, aSampleRate, 1344);
ZYN_ASSERT_AT(StructZynSdrDevice, iFftRowCount, 3136);
ZYN_ASSERT_AT(StructZynSdrDevice, aFftRow, 3140);

ZYN_ASSERT_SIZE(StructZynRecordCfg, 328);
ZYN_ASSERT_AT(StructZynRecordCfg, iDeviceId, 4);
ZYN_ASSERT_AT(StructZynRecordCfg, usReserved, 8);
ZYN_ASSERT_AT(StructZynRecordCfg, szDevice, 10);
ZYN_ASSERT_AT(StructZynRecordCfg, pUserData, 200);
ZYN_ASSERT_AT(StructZynRecordCfg, uiJobSeq, 208);
ZYN_ASSERT_AT(StructZynRecordCfg, pfnResult, 216);
ZYN_ASSERT_AT(StructZynRecordCfg, pfnEvent, 224);
ZYN_ASSERT_AT(StructZynRecordCfg, iReceiver, 232);
ZYN_ASSERT_AT(StructZynRecordCfg, iStream, 236);
ZYN_ASSERT_AT(StructZynRecordCfg, ucHardwareCentre, 240);
ZYN_ASSERT_AT(StructZynRecordCfg, aullReserved, 248);
ZYN_ASSERT_AT(StructZynRecordCfg, ucGainSet, 264);
ZYN_ASSERT_AT(StructZynRecordCfg, sGain, 266);
ZYN_ASSERT_AT(StructZynRecordCfg, ucAttenuatorSet, 268);
ZYN_ASSERT_AT(StructZynRecordCfg, sAttenuator, 270);
ZYN_ASSERT_AT(StructZynRecordCfg, fLevelOffset, 272);
ZYN_ASSERT_AT(StructZynRecordCfg, uiReserved, 276);
ZYN_ASSERT_AT(StructZynRecordCfg, iRecordType, 280);
ZYN_ASSERT_AT(StructZynRecordCfg, llCentreHz, 288);
ZYN_ASSERT_AT(StructZynRecordCfg, ullSpanHz, 296);
ZYN_ASSERT_AT(StructZynRecordCfg, usResolution, 304);
ZYN_ASSERT_AT(StructZynRecordCfg, usPoints, 306);
ZYN_ASSERT_AT(StructZynRecordCfg, ullDurationMs, 312);
ZYN_ASSERT_AT(StructZynRecordCfg, iDetector, 320);
ZYN_ASSERT_AT(StructZynRecordCfg, uiMeasureTimeMs, 324);

ZYN_ASSERT_SIZE(StructZynValueBlock, 24);
ZYN_ASSERT_AT(StructZynValueBlock, uiCount, 4);
ZYN_ASSERT_AT(StructZynValueBlock, uiCapacity, 8);
ZYN_ASSERT_AT(StructZynValueBlock, pfValues, 16);

ZYN_ASSERT_SIZE(StructZynRecordResult, 176);
ZYN_ASSERT_AT(StructZynRecordResult, iHandle, 4);
ZYN_ASSERT_AT(StructZynRecordResult, iReceiver, 8);
ZYN_ASSERT_AT(StructZynRecordResult, iStream, 12);
ZYN_ASSERT_AT(StructZynRecordResult, tStart, 16);
ZYN_ASSERT_AT(StructZynRecordResult, uiDurationMs, 24);
ZYN_ASSERT_AT(StructZynRecordResult, ucLast, 28);
ZYN_ASSERT_AT(StructZynRecordResult, ucValid, 29);
ZYN_ASSERT_AT(StructZynRecordResult, ullStartHz, 32);
ZYN_ASSERT_AT(StructZynRecordResult, ullStopHz, 40);
ZYN_ASSERT_AT(StructZynRecordResult, ucGainSet, 48);
ZYN_ASSERT_AT(StructZynRecordResult, sGain, 50);
ZYN_ASSERT_AT(StructZynRecordResult, ucAttenuatorSet, 52);
ZYN_ASSERT_AT(StructZynRecordResult, sAttenuator, 54);
ZYN_ASSERT_AT(StructZynRecordResult, sTemperature, 56);
ZYN_ASSERT_AT(StructZynRecordResult, usReserved, 58);
ZYN_ASSERT_AT(StructZynRecordResult, aiExtra, 60);
ZYN_ASSERT_AT(StructZynRecordResult, uiPoints, 68);
ZYN_ASSERT_AT(StructZynRecordResult, ucBlockCount, 72);
ZYN_ASSERT_AT(StructZynRecordResult, uiMeasureTimeMs, 76);
ZYN_ASSERT_AT(StructZynRecordResult, uiPlannedMs, 80);
ZYN_ASSERT_AT(StructZynRecordResult, uiFlags, 84);
ZYN_ASSERT_AT(StructZynRecordResult, aBlock, 88);
ZYN_ASSERT_AT(StructZynRecordResult, fExtraLevel, 160);
ZYN_ASSERT_AT(StructZynRecordResult, fLevelOffsetDb, 164);
ZYN_ASSERT_AT(StructZynRecordResult, fResolutionHz, 168);
ZYN_ASSERT_AT(StructZynRecordResult, usResolution, 172);

ZYN_ASSERT_SIZE(StructZynRecordPlan, 32);
ZYN_ASSERT_AT(StructZynRecordPlan, uiResultMs, 4);
ZYN_ASSERT_AT(StructZynRecordPlan, aullReserved, 8);

ZYN_ASSERT_SIZE(StructZynRecordEvent, 24);
ZYN_ASSERT_AT(StructZynRecordEvent, iHandle, 4);
ZYN_ASSERT_AT(StructZynRecordEvent, iCode, 8);
ZYN_ASSERT_AT(StructZynRecordEvent, pszMessage, 16);

#endif /* ONDAVIS_ZYNDRIVER_H */

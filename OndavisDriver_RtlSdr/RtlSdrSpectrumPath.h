// The work a device thread does per job and per sample buffer, as plain
// functions on a receiver's context that know nothing of threads: setting up
// a planned job, one buffer's spectrum corrected and accumulated on the grids,
// and the result record of a finished sweep.
#pragma once

#include "RtlSdrContext.h"
#include "RtlSdrPlanning.h"

class CAlignmentFile;
struct StructAlignDataset;

// The built-in level term of a tuner at a gain index (dB), without the 35 dB.
float RtlSdr_TunerTerm(int32_t lTunerType, int32_t lGainIndex);

// Level correction of one spectrum in place. With a dataset the correction
// (value 1) plus the level offset is added and *pfReference gets value 0;
// otherwise 35 dB plus the tuner term are taken off and the offset is added.
// Returns true when the table corrected it. The caller holds the alignment lock.
bool RtlSdr_CorrectLevels(float *pfDb, uint32_t ulCount, const CAlignmentFile *pclTable,
                          const StructAlignDataset *pstDataset, uint64_t ullFrequencyHz, int32_t lGainIndex,
                          uint64_t ullRateHz, float fLevelOffsetDb, int32_t lTunerType, float *pfReference);

// Sets up grids, spectrum engine, value buffers, the result's fixed fields and
// (when bMayResize) the sample buffers for a planned job; null on success,
// else the message. The plan becomes the context's.
const char *RtlSdr_PrepareJob(StructRtlSdrContext &stContext, const StructRtlSdrPlanOutput &stOut, bool bMayResize);
// Frees what RtlSdr_PrepareJob set up (not the grids' objects).
void RtlSdr_FreeJob(StructRtlSdrContext &stContext);

// The spectrum of one buffer; true when the engine completed one (in
// stContext.afSpectrum).
bool RtlSdr_BufferSpectrum(StructRtlSdrContext &stContext, const StructRtlSdrBuffer &stBuffer, uint32_t ulCount);
// Adds the used bins of the corrected spectrum to the detector's grids and
// keeps the times; true when the sweep holds enough measuring time for a result.
bool RtlSdr_AccumulateSpectrum(StructRtlSdrContext &stContext, const StructRtlSdrBuffer &stBuffer);
// Fills the result record from the grids; false for a detector kind that
// gives no result.
bool RtlSdr_FillResult(StructRtlSdrContext &stContext, bool bLast);
// Empties the grids and starts the next sweep's result.
void RtlSdr_NextSweep(StructRtlSdrContext &stContext);

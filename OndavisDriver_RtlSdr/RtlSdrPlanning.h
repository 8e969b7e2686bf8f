// Sweep planning of an RTL-SDR job: from the record configuration and a copy
// of the receiver's descriptor, the sample rate, FFT size, bins, tuning steps
// and block length. A pure function, so every refusal is testable alone.
#pragma once

#include "RtlSdrContext.h"
#include "ZynDriver.h"

struct StructRtlSdrPlanOutput
{
  StructRtlSdrPlan stPlan;
  uint32_t ulSamplesPerBlock = 0;
  uint32_t ulSegments = 1;
  int32_t lCode = 0;           // 0, or the start code of a refusal (-8)
  const char *pszMessage = ""; // refusal text
};

// Plans a job; lCode 0 on success, otherwise -8 with the refusal's message.
StructRtlSdrPlanOutput RtlSdr_PlanJob(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice);

// The planned time of one result (one sweep) of a job, by the plan its
// device thread sweeps with; false when the job is refused.
bool RtlSdr_PlanResultMs(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice, uint32_t &ulResultMs);

// Rounding to the nearest integer, halves away from zero.
int64_t RtlSdr_Round(double dValue);

// Tuning frequency of step ullStep, and the first frequency of its used bins
// (they span llStepWidthHz).
int64_t RtlSdr_StepTuning(const StructRtlSdrPlan &stPlan, uint64_t ullStep);
uint64_t RtlSdr_StepStart(const StructRtlSdrPlan &stPlan, uint64_t ullStep);

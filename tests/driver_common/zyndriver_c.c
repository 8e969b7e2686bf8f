/* The driver interface header compiled as C: its layout assertions hold for
   C plug-ins too. */
#include "ZynDriver.h"

size_t ZynDriverHeaderSizeAsC(void);

size_t ZynDriverHeaderSizeAsC(void)
{
  return sizeof(StructZynSdrDevice) + sizeof(StructZynRecordCfg) + sizeof(StructZynRecordResult);
}

// OndavisControl: the tray program that keeps the recorder running.
#include "ControlEntry.h"

int main(int argc, char *argv[])
{
  return ControlEntry::Run(argc, argv);
}

// Build step: renders the program's picture into the PNG that becomes the
// icon resource. Usage: ondavis_make_icon <out.png> <size>
#include "OndavisIconPicture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <out.png> <size>\n", argv[0]);
    return 2;
  }
  const int iSize = std::atoi(argv[2]);
  if (iSize < 16 || iSize > 1024)
  {
    std::fprintf(stderr, "%s: size %s is not 16 to 1024\n", argv[0], argv[2]);
    return 2;
  }
  if (!OndavisIcon_Picture(iSize).save(QString::fromLocal8Bit(argv[1]), "PNG"))
  {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}

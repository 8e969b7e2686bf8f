/*
 * Sizes the raster image a view paints into, then copies the painted frame to the texture of the
 * bound framebuffer. ViewFrame_Upload needs a current context and asks ViewFrame_ChangedRows for
 * the span of rows to send. The caller's clShown and uiTexture carry the state between frames:
 * both must be handed back unchanged, or the comparison no longer describes the texture.
 */
#include "ViewFrameImage.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <cstring>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif
#ifndef GL_TEXTURE_WIDTH
#define GL_TEXTURE_WIDTH 0x1000
#endif
#ifndef GL_TEXTURE_HEIGHT
#define GL_TEXTURE_HEIGHT 0x1001
#endif

QImage &ViewFrame_Image(QImage &clImage, const QWidget *pWidget)
{
  const qreal dRatio = pWidget->devicePixelRatioF();
  // Rounded to whole pixels and at least 1 x 1, so a collapsed widget still gets an image QPainter
  // can open: 301 x 200 at ratio 1.5 gives 452 x 300.
  const QSize sizePixels = (QSizeF(pWidget->size()) * dRatio).toSize().expandedTo(QSize(1, 1));
  if (clImage.size() != sizePixels || clImage.format() != QImage::Format_RGB32)
    clImage = QImage(sizePixels, QImage::Format_RGB32);
  clImage.setDevicePixelRatio(dRatio);
  // QImage keeps its resolution in dots per metre.
  clImage.setDotsPerMeterX(qRound(pWidget->logicalDpiX() / 0.0254));
  clImage.setDotsPerMeterY(qRound(pWidget->logicalDpiY() / 0.0254));
  return clImage;
}

// Narrows from both ends, so equal rows between two changed ones count as changed. On false iLast
// is not written.
bool ViewFrame_ChangedRows(const QImage &clFrame, const QImage &clShown, int &iFirst, int &iLast)
{
  const int iHeight = clFrame.height();
  const size_t ulBytes = size_t(clFrame.width()) * 4;
  const auto Differs = [&](int y)
  { return std::memcmp(clFrame.constScanLine(y), clShown.constScanLine(iHeight - 1 - y), ulBytes) != 0; };
  iFirst = 0;
  while (iFirst < iHeight && !Differs(iFirst))
    ++iFirst;
  if (iFirst == iHeight)
    return false;
  iLast = iHeight - 1;
  while (iLast > iFirst && !Differs(iLast))
    --iLast;
  return true;
}

bool ViewFrame_Upload(const QImage &clFrame, QImage &clShown, quint32 &uiTexture)
{
  QOpenGLContext *pContext = QOpenGLContext::currentContext();
  if (!pContext || pContext->isOpenGLES() || clFrame.format() != QImage::Format_RGB32)
    return false;
  QOpenGLExtraFunctions *pGl = pContext->extraFunctions();
  // Old errors are drained first, so that the checks below judge only the calls made here.
  while (pGl->glGetError() != GL_NO_ERROR)
  {
  }
  GLint iType = 0;
  GLint iName = 0;
  pGl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &iType);
  if (iType != GL_TEXTURE)
    return false;
  pGl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &iName);
  GLint iBound = 0;
  pGl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &iBound);
  pGl->glBindTexture(GL_TEXTURE_2D, GLuint(iName));
  GLint iWidth = 0;
  GLint iHeight = 0;
  pGl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &iWidth);
  pGl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &iHeight);
  bool bOk = pGl->glGetError() == GL_NO_ERROR && iWidth == clFrame.width() && iHeight == clFrame.height();
  if (bOk)
  {
    const int h = clFrame.height();
    int iFirst = 0;
    int iLast = h - 1;
    // A whole upload keeps the span 0 to h - 1 and skips the comparison, which would read clShown
    // at the wrong size.
    const bool bWhole =
        uiTexture != quint32(iName) || clShown.size() != clFrame.size() || clShown.format() != clFrame.format();
    if (bWhole)
      clShown = QImage(clFrame.size(), clFrame.format());
    if (bWhole || ViewFrame_ChangedRows(clFrame, clShown, iFirst, iLast))
    {
      // The texture's first row is the picture's bottom row.
      const size_t ulBytes = size_t(clFrame.width()) * 4;
      for (int y = iFirst; y <= iLast; ++y)
        std::memcpy(clShown.scanLine(h - 1 - y), clFrame.constScanLine(y), ulBytes);
      pGl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      pGl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      pGl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h - 1 - iLast, clFrame.width(), iLast - iFirst + 1, GL_BGRA,
                           GL_UNSIGNED_INT_8_8_8_8_REV, clShown.constScanLine(h - 1 - iLast));
      bOk = pGl->glGetError() == GL_NO_ERROR;
    }
  }
  pGl->glBindTexture(GL_TEXTURE_2D, GLuint(iBound));
  // clShown was updated before the upload, so after a failure it may not match the texture; name 0
  // makes the next call send everything.
  uiTexture = bOk ? quint32(iName) : 0;
  return bOk;
}

// The guide writer on a small source: a picture named with a part of a
// screenshot is written, a part that leaves the picture (or is malformed)
// stops the writer with the picture's name and leaves the last guide as it was.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace guide_writer_cpp
{

namespace
{
struct StructRun
{
  int iExit = -1;
  QString clstrError;
};

StructRun Write(const QTemporaryDir &clDir, const QString &clstrMarkdown, const QString &clstrPdf)
{
  QFile clSource(clDir.filePath(QStringLiteral("guide.md")));
  if (!clSource.open(QIODevice::WriteOnly) || clSource.write(clstrMarkdown.toUtf8()) < 0)
    return {};
  clSource.close();
  QProcess clWriter;
  clWriter.start(QStringLiteral(ONDAVIS_GUIDE_WRITER), {clSource.fileName(), clDir.path(), clstrPdf});
  if (!clWriter.waitForFinished(120000))
    return {};
  return {clWriter.exitStatus() == QProcess::NormalExit ? clWriter.exitCode() : -1,
          QString::fromLocal8Bit(clWriter.readAllStandardError())};
}
} // namespace

TEST(GuideWriter, APartOfAPictureIsWrittenAndAPartOutsideStopsTheWriter)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  QImage clShot(400, 200, QImage::Format_RGB32);
  clShot.fill(Qt::white);
  QPainter(&clShot).fillRect(QRect(100, 50, 80, 40), Qt::darkBlue);
  ASSERT_TRUE(clShot.save(clDir.filePath(QStringLiteral("shot.png"))));
  const QString clstrPdf = clDir.filePath(QStringLiteral("guide.pdf"));

  const StructRun stGood =
      Write(clDir, QStringLiteral("# Guide\n\nText.\n\n![The blue box](shot.png#100,50,80,40)\n\n![Whole](shot.png)\n"),
            clstrPdf);
  ASSERT_EQ(stGood.iExit, 0) << stGood.clstrError.toStdString();
  const qint64 llWritten = QFileInfo(clstrPdf).size();
  EXPECT_GT(llWritten, 0);

  const struct
  {
    const char *pszPart;
  } astBad[] = {{"350,150,80,40"}, {"0,0,401,10"}, {"-1,0,10,10"}, {"10,10,0,5"}, {"1,2,3"}, {"a,b,c,d"}};
  for (const auto &stBad : astBad)
  {
    SCOPED_TRACE(stBad.pszPart);
    const StructRun stRun =
        Write(clDir, QStringLiteral("# Guide\n\n![Bad](shot.png#%1)\n").arg(QLatin1String(stBad.pszPart)), clstrPdf);
    EXPECT_NE(stRun.iExit, 0);
    EXPECT_TRUE(stRun.clstrError.contains(QStringLiteral("shot.png"))) << stRun.clstrError.toStdString();
    EXPECT_TRUE(stRun.clstrError.contains(QLatin1String(stBad.pszPart))) << stRun.clstrError.toStdString();
    // The guide written before is kept.
    EXPECT_EQ(QFileInfo(clstrPdf).size(), llWritten);
  }
}
} // namespace guide_writer_cpp

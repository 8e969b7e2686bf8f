// scripts/apt-sources: the package sources a fresh root and a source download
// take from this machine's apt set-up, so a site's mirror or proxy serves
// them and no script names a host.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_apt_sources_cpp
{

namespace
{
struct StructRun
{
  int iExit = -1;
  QString clstrOut;
  QString clstrErr;
};

void Write(const QString &clstrPath, const QByteArray &clText)
{
  QFile clFile(clstrPath);
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) << clstrPath.toStdString();
  ASSERT_EQ(clFile.write(clText), clText.size());
}

// Runs the script on an apt set-up made of the given sources.list and
// sources.list.d files (name -> text).
StructRun RunScript(const QByteArray &clList, const QList<QPair<QString, QByteArray>> &clParts,
                    const QStringList &clArgs)
{
  StructRun stRun;
  QTemporaryDir clDir;
  EXPECT_TRUE(clDir.isValid());
  const QString clstrParts = clDir.filePath(QStringLiteral("parts"));
  EXPECT_TRUE(QDir().mkpath(clstrParts));
  Write(clDir.filePath(QStringLiteral("sources.list")), clList);
  for (const auto &clPart : clParts)
    Write(clstrParts + QLatin1Char('/') + clPart.first, clPart.second);
  Write(clDir.filePath(QStringLiteral("apt.conf")),
        QStringLiteral("Dir::Etc::sourcelist \"%1\";\nDir::Etc::sourceparts \"%2\";\n")
            .arg(clDir.filePath(QStringLiteral("sources.list")), clstrParts)
            .toUtf8());

  QProcess clProcess;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("APT_CONFIG"), clDir.filePath(QStringLiteral("apt.conf")));
  clProcess.setProcessEnvironment(clEnv);
  clProcess.start(QStringLiteral("bash"),
                  QStringList{QStringLiteral(ONDAVIS_SOURCE_DIR "/scripts/apt-sources")} + clArgs);
  EXPECT_TRUE(clProcess.waitForFinished(120000));
  stRun.iExit = clProcess.exitCode();
  stRun.clstrOut = QString::fromUtf8(clProcess.readAllStandardOutput());
  stRun.clstrErr = QString::fromUtf8(clProcess.readAllStandardError());
  return stRun;
}
} // namespace

TEST(AptSources, EveryEnabledEntryOfTheReleaseInBothFormats)
{
  const QByteArray clList = "# deb http://commented.invalid/debian bookworm main\n"
                            "deb [arch=amd64] http://mirror.invalid/debian bookworm main contrib # site mirror\n"
                            "deb-src http://src.invalid/debian bookworm main\n"
                            "deb http://other.invalid/ubuntu jammy main\n"
                            "\n";
  const QList<QPair<QString, QByteArray>> clParts{
      {QStringLiteral("site.sources"), "Types: deb deb-src\n"
                                       "URIs: http://a.invalid/debian http://b.invalid/debian\n"
                                       "# a comment inside the stanza\n"
                                       "Suites: bookworm bookworm-updates\n"
                                       "Components: main\n"
                                       "Signed-By: /usr/share/keyrings/site.gpg\n"
                                       "\n"
                                       "Types: deb\n"
                                       "URIs: http://off.invalid/debian\n"
                                       "Suites: bookworm\n"
                                       "Components: main\n"
                                       "Enabled: no\n"
                                       "\n"
                                       "Types: deb\n"
                                       "URIs: http://third.invalid/node\n"
                                       "Suites: nodistro\n"
                                       "Components: main\n"},
      {QStringLiteral("security.list"), "deb http://security.invalid/debian-security bookworm-security main\n"},
      // Not a sources file apt reads: left out as apt leaves it out.
      {QStringLiteral("old.list.disabled"), "deb http://disabled.invalid/debian bookworm main\n"}};

  const QString clstrDeb =
      QStringLiteral("deb [arch=amd64] http://mirror.invalid/debian bookworm main contrib\n"
                     "deb [signed-by=/usr/share/keyrings/site.gpg] http://a.invalid/debian bookworm main\n"
                     "deb [signed-by=/usr/share/keyrings/site.gpg] http://a.invalid/debian bookworm-updates main\n"
                     "deb [signed-by=/usr/share/keyrings/site.gpg] http://b.invalid/debian bookworm main\n"
                     "deb [signed-by=/usr/share/keyrings/site.gpg] http://b.invalid/debian bookworm-updates main\n"
                     "deb http://security.invalid/debian-security bookworm-security main\n");

  struct StructCase
  {
    const char *pszName;
    QStringList clArgs;
    QString clstrExpected;
  };
  QString clstrSrc = clstrDeb;
  clstrSrc.replace(QRegularExpression(QStringLiteral("^deb "), QRegularExpression::MultilineOption),
                   QStringLiteral("deb-src "));
  const StructCase astCases[] = {
      {"binary entries", {}, clstrDeb},
      {"the same as source entries", {QStringLiteral("--type"), QStringLiteral("deb-src")}, clstrSrc},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const StructRun stRun = RunScript(clList, clParts, stCase.clArgs);
    EXPECT_EQ(stRun.iExit, 0) << stRun.clstrErr.toStdString();
    // The order of sources.list.d's files is the shell's glob order (.list before .sources).
    QStringList clGot = stRun.clstrOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList clWant = stCase.clstrExpected.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    clGot.sort();
    clWant.sort();
    EXPECT_EQ(clGot, clWant) << stRun.clstrOut.toStdString();
  }
}

TEST(AptSources, NoEntryOfTheReleaseIsAnErrorNotAnEmptyList)
{
  struct StructCase
  {
    const char *pszName;
    QByteArray clList;
    QStringList clArgs;
  };
  const StructCase astCases[] = {
      {"nothing at all", "", {}},
      {"only comments and source entries",
       "# deb http://x.invalid/debian bookworm main\ndeb-src http://x.invalid/debian bookworm main\n",
       {}},
      {"another release only",
       "deb http://x.invalid/debian bookworm main\n",
       {QStringLiteral("--suite"), QStringLiteral("trixie")}},
      {"an unknown type",
       "deb http://x.invalid/debian bookworm main\n",
       {QStringLiteral("--type"), QStringLiteral("rpm")}},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const StructRun stRun = RunScript(stCase.clList, {}, stCase.clArgs);
    EXPECT_NE(stRun.iExit, 0);
    EXPECT_TRUE(stRun.clstrOut.isEmpty()) << stRun.clstrOut.toStdString();
    EXPECT_TRUE(stRun.clstrErr.startsWith(QStringLiteral("apt-sources: "))) << stRun.clstrErr.toStdString();
  }
}

} // namespace test_apt_sources_cpp

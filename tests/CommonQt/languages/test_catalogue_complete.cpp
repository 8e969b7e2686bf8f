// The translation catalogues against the sources: every text the programs show
// has a finished translation, the translations keep what the code fills in or
// the menus use (placeholders, accelerators, surrounding blanks and line ends),
// and the catalogues the build ships next to the programs carry them all.
#include "CatalogueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_catalogue_complete_cpp
{

namespace
{
using StructMessage = StructCatalogueMessage;

// The message's comment is left out, so two messages that share context and source look the same
// in a failure list.
QString Describe(const StructMessage &stMessage)
{
  return stMessage.clstrContext + QStringLiteral(": \"") + stMessage.clstrSource + QLatin1Char('"');
}

// The current messages of a catalogue that have a finished translation.
QList<StructMessage> FinishedMessages(const QString &clstrCatalogue, QString &clstrError)
{
  QList<StructMessage> clMessages;
  // On a read error the list comes back empty and clstrError holds the reason, so callers check
  // the error before they look at the list.
  clstrError = Catalogue_Read(clstrCatalogue, clMessages);
  if (!clstrError.isEmpty())
    return {};
  clMessages.removeIf([](const StructMessage &stMessage)
                      { return !stMessage.Is_Current() || !stMessage.Is_Finished(); });
  return clMessages;
}

// The build passes the paths as one text separated by '|'. An empty definition gives an empty
// list, not one empty path; the first test asserts on that, because a loop over no catalogues
// would check nothing.
QStringList Catalogues()
{
  return QString::fromUtf8(ONDAVIS_CATALOGUE_SOURCES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// "ondavis_de.ts" -> "de"
QString LanguageOf(const QString &clstrCatalogue)
{
  // Everything after the first underscore counts, so a name such as "ondavis_pt_BR.ts" would give
  // "pt_BR". Without an underscore indexOf() returns -1, and mid(0) hands back the whole base
  // name.
  const QString clstrBase = QFileInfo(clstrCatalogue).completeBaseName();
  return clstrBase.mid(clstrBase.indexOf(QLatin1Char('_')) + 1);
}

// The result is sorted, because a translation may change the order: "%1 of %2" and "%2: %1" both
// give %1, %2. Repeats are kept, so using a placeholder once where the source has it twice still
// counts as a difference.
QStringList Placeholders(const QString &clstrText)
{
  static const QRegularExpression clPattern(QStringLiteral("%[0-9]|%s|%n"));
  QStringList clstrlFound;
  for (auto it = clPattern.globalMatch(clstrText); it.hasNext();)
    clstrlFound.append(it.next().captured());
  clstrlFound.sort();
  return clstrlFound;
}

// Counts only the plain space; a tab, a line end or a no-break space stops the count. A text of
// nothing but blanks gives its full length, here and in TrailingBlanks(), and an empty one gives
// 0.
qsizetype LeadingBlanks(const QString &clstrText)
{
  qsizetype i = 0;
  while (i < clstrText.size() && clstrText.at(i) == QLatin1Char(' '))
    ++i;
  return i;
}

// Blanks in front of a final line end are not trailing ones: "Name: " gives 1, "Name: \n" gives 0.
qsizetype TrailingBlanks(const QString &clstrText)
{
  qsizetype i = 0;
  while (i < clstrText.size() && clstrText.at(clstrText.size() - 1 - i) == QLatin1Char(' '))
    ++i;
  return i;
}

// Runs lupdate over the program sources, so a text added to the code but not yet to a catalogue
// turns up in the copy as a message without a finished translation.
TEST(CatalogueComplete, EveryTextOfTheProgramsIsTranslated)
{
  ASSERT_FALSE(Catalogues().isEmpty());
  QFile clProjectFile(QStringLiteral(ONDAVIS_CATALOGUE_PROJECT));
  ASSERT_TRUE(clProjectFile.open(QIODevice::ReadOnly)) << qPrintable(clProjectFile.fileName());
  // Unreadable JSON gives an empty object here rather than an error; the check for "sources" below
  // then stops the test.
  QJsonObject clProject = QJsonDocument::fromJson(clProjectFile.readAll()).object();
  ASSERT_FALSE(clProject.value(QLatin1String("sources")).toArray().isEmpty());

  // The extraction updates copies; the catalogues in the tree stay as they are.
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  QJsonArray clCopies;
  for (const QString &clstrCatalogue : Catalogues())
  {
    // The copy keeps its file name, since the failure text below names the catalogue by it.
    const QString clstrCopy = clDir.filePath(QFileInfo(clstrCatalogue).fileName());
    ASSERT_TRUE(QFile::copy(clstrCatalogue, clstrCopy)) << qPrintable(clstrCatalogue);
    // QFile::copy() takes over the permissions too, so a read-only source tree would leave a copy
    // that lupdate cannot write.
    QFile::setPermissions(clstrCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    clCopies.append(clstrCopy);
  }
  // Replaces the project's own list of catalogues, which is what keeps lupdate away from those in
  // the tree; the other entries stay.
  clProject.insert(QStringLiteral("translations"), clCopies);
  const QString clstrProject = clDir.filePath(QStringLiteral("project.json"));
  QFile clOut(clstrProject);
  ASSERT_TRUE(clOut.open(QIODevice::WriteOnly));
  clOut.write(QJsonDocument(clProject).toJson());
  // Closing flushes the project to disk before the other process reads it.
  clOut.close();

  QProcess clLupdate;
  clLupdate.setProcessChannelMode(QProcess::MergedChannels);
  clLupdate.start(QStringLiteral(ONDAVIS_LUPDATE),
                  {QStringLiteral("-project"), clstrProject, QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-silent")});
  // Nine minutes at most. The wait also fails when lupdate could not be started at all.
  ASSERT_TRUE(clLupdate.waitForFinished(540000)) << "lupdate did not end";
  // Checked before the exit code, which means nothing after a crash.
  ASSERT_EQ(clLupdate.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(clLupdate.exitCode(), 0) << clLupdate.readAll().constData();

  for (const QJsonValue &clCopy : std::as_const(clCopies))
  {
    QList<StructMessage> clMessages;
    const QString clstrError = Catalogue_Read(clCopy.toString(), clMessages);
    ASSERT_TRUE(clstrError.isEmpty()) << qPrintable(clstrError);
    QStringList clstrlMissing;
    qsizetype lCurrent = 0;
    for (const StructMessage &stMessage : std::as_const(clMessages))
    {
      if (!stMessage.Is_Current())
        continue;
      ++lCurrent;
      if (!stMessage.Is_Finished())
        clstrlMissing.append(Describe(stMessage));
    }
    // With no message extracted the list of missing ones would be empty as well, and the check
    // below would pass without having compared a text.
    EXPECT_GT(lCurrent, 0) << "no texts extracted";
    EXPECT_TRUE(clstrlMissing.isEmpty())
        << qPrintable(QFileInfo(clCopy.toString()).fileName()) << ": " << clstrlMissing.size()
        << " texts without a finished translation (run the update_translations target and translate them):\n"
        << qPrintable(clstrlMissing.join(QLatin1Char('\n')));
  }
}

// Looks only at finished messages of the catalogues in the tree; unfinished ones are the business
// of the test above. Deviations are collected per catalogue, so one run lists them all with their
// reasons.
TEST(CatalogueComplete, TranslationsKeepPlaceholdersAcceleratorsAndLineEnds)
{
  for (const QString &clstrCatalogue : Catalogues())
  {
    QString clstrError;
    const QList<StructMessage> clMessages = FinishedMessages(clstrCatalogue, clstrError);
    ASSERT_TRUE(clstrError.isEmpty()) << qPrintable(clstrError);
    ASSERT_FALSE(clMessages.isEmpty());
    QStringList clstrlWrong;
    for (const StructMessage &stMessage : clMessages)
    {
      // A count text: each of its forms.
      const QStringList clstrlShown =
          stMessage.bNumerus ? stMessage.clstrlForms : QStringList{stMessage.clstrTranslation};
      for (const QString &t : clstrlShown)
      {
        const QString &s = stMessage.clstrSource;
        QStringList clstrlWhy;
        // This holds for each count form too: a singular that spells out the number instead of
        // keeping %n is reported.
        if (Placeholders(s) != Placeholders(t))
          clstrlWhy.append(QStringLiteral("placeholders"));
        // Only the number of '&' is compared, so the accelerator may sit on another letter:
        // "&File" and "&Datei" both have one.
        if (s.count(QLatin1Char('&')) != t.count(QLatin1Char('&')))
          clstrlWhy.append(QStringLiteral("accelerator"));
        // Leading blanks may differ in number: they align labels of another length.
        if ((LeadingBlanks(s) > 0) != (LeadingBlanks(t) > 0) || TrailingBlanks(s) != TrailingBlanks(t))
          clstrlWhy.append(QStringLiteral("blanks"));
        // The count alone is not enough: "a\nb" and "ab\n" have one line end each, but only the
        // second closes with it.
        if (s.count(QLatin1Char('\n')) != t.count(QLatin1Char('\n')) ||
            s.endsWith(QLatin1Char('\n')) != t.endsWith(QLatin1Char('\n')))
          clstrlWhy.append(QStringLiteral("line ends"));
        if (!clstrlWhy.isEmpty())
          clstrlWrong.append(Describe(stMessage) + QStringLiteral(" -> \"") + t + QStringLiteral("\" (") +
                             clstrlWhy.join(QStringLiteral(", ")) + QLatin1Char(')'));
      }
    }
    EXPECT_TRUE(clstrlWrong.isEmpty()) << qPrintable(QFileInfo(clstrCatalogue).fileName()) << ":\n"
                                       << qPrintable(clstrlWrong.join(QLatin1Char('\n')));
  }
}

TEST(CatalogueComplete, ShippedCataloguesCarryEveryTranslation)
{
  for (const QString &clstrCatalogue : Catalogues())
  {
    QString clstrError;
    const QList<StructMessage> clMessages = FinishedMessages(clstrCatalogue, clstrError);
    ASSERT_TRUE(clstrError.isEmpty()) << qPrintable(clstrError);
    ASSERT_FALSE(clMessages.isEmpty());
    for (const char *pcProgram : {"Ondavis", "OndavisRecord", "OndavisControl"})
    {
      // For "ondavis_de.ts" and the first program this gives "languages/Ondavis_de.qm" below the
      // program folder. The arg() call with several values fills them in one pass, so a '%' in the
      // folder's path is not taken for a placeholder.
      const QString clstrShipped =
          QStringLiteral("%1/languages/%2_%3.qm")
              .arg(QStringLiteral(ONDAVIS_BIN_DIR), QLatin1String(pcProgram), LanguageOf(clstrCatalogue));
      QTranslator clTranslator;
      ASSERT_TRUE(clTranslator.load(clstrShipped)) << qPrintable(clstrShipped);
      QStringList clstrlLost;
      for (const StructMessage &stMessage : clMessages)
      {
        // These arrays own the bytes behind the pointers given to translate(), so they have to
        // live until the last lookup of this message.
        const QByteArray clContext = stMessage.clstrContext.toUtf8();
        const QByteArray clSource = stMessage.clstrSource.toUtf8();
        const QByteArray clComment = stMessage.clstrComment.toUtf8();
        const char *pcComment = clComment.isEmpty() ? nullptr : clComment.constData();
        if (!stMessage.bNumerus)
        {
          // A text the file lacks comes back as a null string, so this comparison finds missing
          // entries as well as outdated ones.
          if (clTranslator.translate(clContext.constData(), clSource.constData(), pcComment) !=
              stMessage.clstrTranslation)
            clstrlLost.append(Describe(stMessage));
          continue;
        }
        // A count text: each count gets the form its language gives it.
        for (const int n : {0, 1, 2, 11, 21})
        {
          // 11 and 21 are among the counts because some languages, such as Russian, use the
          // singular form for 21 but not for 11.
          const int iForm = Catalogue_NumerusForm(stMessage.clstrLanguage, n);
          // The range check stands first so that no form is read outside the list. QTranslator
          // picks the form by n but leaves %n in the text, so the result can be compared with the
          // catalogue's raw form.
          if (iForm < 0 || iForm >= stMessage.clstrlForms.size() ||
              clTranslator.translate(clContext.constData(), clSource.constData(), pcComment, n) !=
                  stMessage.clstrlForms[iForm])
          {
            // The first wrong count is enough; the break leaves only the loop over the counts, so
            // a message is listed once.
            clstrlLost.append(Describe(stMessage) + QStringLiteral(" (count %1)").arg(n));
            break;
          }
        }
      }
      EXPECT_TRUE(clstrlLost.isEmpty()) << qPrintable(clstrShipped) << " lacks " << clstrlLost.size() << ":\n"
                                        << qPrintable(clstrlLost.join(QLatin1Char('\n')));
    }
  }
}

// The reader takes a count text's forms and calls it finished only with a
// form for every plural form of its catalogue's language, none empty.
TEST(CatalogueComplete, CountTextNeedsEveryFormOfItsLanguage)
{
  const struct
  {
    const char *pszCase;
    // Goes into the file's language attribute and is expected back unchanged, with or without a
    // country part.
    const char *pszLanguage;
    const char *pszForms; // the <numerusform> elements
    bool bFinished;
  } astCases[] = {
      {"German, both forms", "de_DE", "<numerusform>%n Datei</numerusform><numerusform>%n Dateien</numerusform>", true},
      {"German, one form missing", "de_DE", "<numerusform>%n Datei</numerusform>", false},
      {"German, one form empty", "de_DE", "<numerusform>%n Datei</numerusform><numerusform></numerusform>", false},
      {"German, a form too many", "de",
       "<numerusform>%n Datei</numerusform><numerusform>%n Dateien</numerusform><numerusform>x</numerusform>", false},
      {"English, both forms", "en", "<numerusform>%n file</numerusform><numerusform>%n files</numerusform>", true},
      {"a language not known here", "xx", "<numerusform>%n a</numerusform><numerusform>%n b</numerusform>", false},
  };
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    const QString clstrFile = clDir.filePath(QStringLiteral("count.ts"));
    QFile clFile(clstrFile);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The arg() call replaces only '%' followed by a number, so the %n in the source and the forms
    // reaches the file untouched.
    clFile.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                "<TS version=\"2.1\" language=\"%1\"><context><name>C</name>"
                                "<message numerus=\"yes\"><source>files: %n</source><translation>%2</translation>"
                                "</message><message><source>plain</source><translation>schlicht</translation>"
                                "</message></context></TS>\n")
                     .arg(QLatin1String(stCase.pszLanguage), QLatin1String(stCase.pszForms))
                     .toUtf8());
    clFile.close();
    QList<StructMessage> clMessages;
    // Missing or surplus forms are no read error: the reader still succeeds and only Is_Finished()
    // tells the cases apart.
    ASSERT_EQ(Catalogue_Read(clstrFile, clMessages), QString());
    // Has to stop the test on a mismatch, as both entries are accessed by index below.
    ASSERT_EQ(clMessages.size(), 2);
    EXPECT_TRUE(clMessages[0].bNumerus);
    EXPECT_EQ(clMessages[0].Is_Finished(), stCase.bFinished);
    EXPECT_EQ(clMessages[0].clstrLanguage, QLatin1String(stCase.pszLanguage));
    // The plain text beside it is read as ever.
    EXPECT_FALSE(clMessages[1].bNumerus);
    EXPECT_EQ(clMessages[1].clstrTranslation, QStringLiteral("schlicht"));
    EXPECT_TRUE(clMessages[1].Is_Finished());
  }
}
} // namespace
} // namespace test_catalogue_complete_cpp

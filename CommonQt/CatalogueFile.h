// The messages of a translation catalogue source (.ts): the German catalogue
// the build ships from, and the recorder's texts as the build collects them
// for the viewer.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct StructCatalogueMessage
{
  QString clstrContext;
  QString clstrSource;
  QString clstrComment;     // the disambiguation, if any
  QString clstrTranslation; // of a count text: its forms, one a line
  QString clstrType;        // "", "unfinished", "vanished", "obsolete"
  // A count text (tr with a count, "%n"): its translation has one form per
  // plural form of the catalogue's language.
  bool bNumerus = false;
  QStringList clstrlForms;
  QString clstrLanguage; // the catalogue's language ("de_DE")

  // Still in the code (not kept only as gone from it).
  bool Is_Current() const;
  // Translated and the translation marked done; a count text in every form
  // its language has.
  bool Is_Finished() const;
};

// Plural forms of a catalogue language ("de", "de_DE") as Qt's translation
// tools make them: English and German have two (1, and any other count);
// 0 for a language not known here.
int Catalogue_NumerusForms(const QString &clstrLanguage);
// The form of a count's text that a language uses for count n (0 or 1 for
// English and German); -1 for a language not known here.
int Catalogue_NumerusForm(const QString &clstrLanguage, int n);

// Reads every message of the catalogue file into clMessages, in file order.
// Empty on success, else why the file can not be read (clMessages then holds
// what came before the fault).
QString Catalogue_Read(const QString &clstrPath, QList<StructCatalogueMessage> &clMessages);

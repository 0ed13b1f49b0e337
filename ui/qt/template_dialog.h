// Builds Qt dialogs from the dialog templates: the template font (or the closest one here), the
// dialog units converted with that font's base units, and one widget per template row.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <map>
#include <string_view>

#include "ui/resources.h"

// The template's font at the size it has on a 96-dpi screen.
QFont TemplateFont(const DlgFont& font);
DialogBaseUnits BaseUnits(const QFont& font);
QRect ToPixels(const DluRect& rect, DialogBaseUnits base);

// Makes the application's font, that of the message boxes and the file dialog, draw Latin text
// in the Latin face the dialogs use in every locale, and Korean in a Korean face; once, before
// the first window.
void UseDialogFaces();

// What a caption the system fixes in one language says in the other, when korean (the operator's
// language) is the other; empty otherwise.
QString OtherLanguageText(std::string_view caption, bool korean);

// Gives each control of dialog the tooltip OtherLanguageText finds for the caption it shows.
void SetOtherLanguageTips(QWidget& dialog, bool korean);

// font made just small enough for a line of its text to fit height pixels.
QFont FontFittingHeight(QFont font, int height);

// A dialog text for a widget: UTF-8, with the CR LF line breaks of the multi-line captions.
QString DialogText(std::string_view text);

// The picture of a bitmap or icon resource id.
QPixmap ResourcePixmap(int id);

// Gives dialog the template's caption, font and client size and creates its controls in tab
// order. Returns the controls that have an id, by id.
std::map<int, QWidget*> BuildFromTemplate(QDialog& dialog, const DlgTemplate& tmpl);

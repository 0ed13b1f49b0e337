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

// font made just small enough for a line of its text to fit height pixels.
QFont FontFittingHeight(QFont font, int height);

// A dialog text for a widget: UTF-8, with the CR LF line breaks of the multi-line captions.
QString DialogText(std::string_view text);

// The picture of a bitmap or icon resource id.
QPixmap ResourcePixmap(int id);

// Gives dialog the template's caption, font and client size and creates its controls in tab
// order. Returns the controls that have an id, by id.
std::map<int, QWidget*> BuildFromTemplate(QDialog& dialog, const DlgTemplate& tmpl);

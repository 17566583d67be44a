/*
 * Chooses the inputs' fixed-pitch font by trying families in turn. Each candidate keeps the system
 * font's size and style and swaps only the family, so the result differs from the system font at
 * most in family.
 */
#include "params/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// Installed by the setup script (fonts-dejavu-core).
const char* const InstalledMonoFamily = "DejaVu Sans Mono";

bool ResolvesFixedPitch(const QFont& font) {
    const QFontInfo info(font);
    // QFontInfo reports the font actually matched. A different family means substitution happened,
    // and the substitute's pitch says nothing about the requested family.
    return info.fixedPitch() && info.family().compare(font.family(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QFont FixedPitchFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch()) return system;

    // The installed family may also appear again in the database list; a repeat is only checked
    // twice.
    QStringList families{QString::fromLatin1(InstalledMonoFamily)};
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) families << family;
    for (const QString& family : families) {
        QFont candidate = system;
        candidate.setFamilies({family});
        if (ResolvesFixedPitch(candidate)) return candidate;
    }
    return system;
}

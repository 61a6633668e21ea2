/*
 * Puts the texts of Qt's own dialogs into Spanish through two translators: the catalogue that
 * comes with the Qt installation and a small table for what it lacks. Both become children of the
 * application under fixed object names, by which a later call finds them and does not install them
 * twice. The result speaks only of the catalogue, since the table is already in place when loading
 * is tried.
 */
#include "platform/gui/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace tandoril::gui {
namespace {

// Context and source together are the key and must equal the strings Qt asks with, character for
// character. QT_LAYOUT_DIRECTION is no visible text: Qt reads its translation to choose the layout
// direction.
struct Text {
    const char* context;
    const char* source;
    // UTF-8. A marker such as %1 has to stay in the translation, because Qt fills it in
    // afterwards.
    const char* spanish;
};

// The texts of Qt's dialogs that Qt's Spanish translation of this installation leaves in English.
constexpr Text kTexts[] = {
    {"QGuiApplication", "QT_LAYOUT_DIRECTION", "LTR"},
    {"QAbstractFileIconProvider", "Drive", "Unidad"},
    {"QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"QAbstractFileIconProvider", "Shortcut", "Acceso directo"},
    {"QAbstractFileIconProvider", "Unknown", "Desconocido"},
    {"QPrintSettingsOutput", "Pages", "Páginas"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
     "hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indique páginas o intervalos separados por comas; un intervalo son dos números separados por un guion. "
     "Por ejemplo: 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9."},
    {"QPrintSettingsOutput", "Double Sided Printing", "Impresión a doble cara"},
    {"QPrintSettingsOutput", "Off", "Desactivada"},
    {"QPrintSettingsOutput", "Long side binding", "Encuadernación por el lado largo"},
    {"QPrintSettingsOutput", "Short side binding", "Encuadernación por el lado corto"},
    {"QPrintPropertiesWidget", "Advanced", "Avanzado"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "Hay opciones en conflicto. Corríjalas, por favor."},
    {"QPrintDialog", "Invalid Pages Definition", "Definición de páginas no válida"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define "
     "ranges "
     "and make sure ranges do not intersect with each other.",
     "%1 no sigue la sintaxis correcta. Separe las páginas y los intervalos con ',', defina los intervalos "
     "con "
     "'-' y cuide que los intervalos no se crucen entre sí."},
    {"QPrintDialog", "Duplex Settings Conflicts", "Conflictos en la impresión a doble cara"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Hay conflictos en los ajustes de impresión a doble cara. ¿Desea corregirlos?"},
};

class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Looks for an exact match from the top of the table. Disambiguation and number are ignored,
    // so an entry serves each variant of its text. The null string returned otherwise sends Qt on
    // to the next translator and in the end to the source text.
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (context == nullptr || source == nullptr)
            return {};
        for (const Text& text : kTexts) {
            if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, source) == 0)
                return QString::fromUtf8(text.spanish);
        }
        return {};
    }
    // No file is ever loaded into this translator, so the base class would call itself empty, and
    // installTranslator treats an empty translator as a failure.
    bool isEmpty() const override { return false; }
};

} // namespace

bool installSpanishQtTexts() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    const QString missingName = QStringLiteral("qt_es_faltantes");
    // Tested apart from the catalogue: when a first call found no catalogue, a later one keeps the
    // table and tries only the loading again. The order of installation stays the same.
    if (application->findChild<QTranslator*>(missingName, Qt::FindDirectChildrenOnly) == nullptr) {
        // Installed first, so that Qt's own translation, installed after it, is asked first.
        auto* missing = new MissingTexts(application);
        missing->setObjectName(missingName);
        QCoreApplication::installTranslator(missing);
    }
    const QString name = QStringLiteral("qt_es");
    if (application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr)
        return true;
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    // Looks in Qt's translations directory for names built from the prefix and the language, such
    // as qt_es.qm.
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Left as a child of the application, the unloaded translator would be found by its name
        // at the next call, which would then return true.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace tandoril::gui

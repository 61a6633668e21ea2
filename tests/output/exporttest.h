#pragma once

#include "appstate/appstate.h"
#include "platform/gui/gridtest.h"
#include "platform/gui/msgbox.h"
#include "platform/shell/opener.h"
#include "support/appstatescope.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>

namespace tandoril::testing {

// A work folder (RUTA, TMPRUTA) with the line table tmptxt, an installation folder as the current
// folder, message boxes and the desktop recorded; the application state comes back when the test ends.
class ExportTest : public GridTest {
protected:
    ExportTest() : m_presenter(presenter), m_opener(opener) {
        QDir(dir.path()).mkpath(QStringLiteral("TANDO"));
        QDir(dir.path()).mkpath(QStringLiteral("inst"));
        work = dir.filePath(QStringLiteral("TANDO"));
        ws.createTable(work + QStringLiteral("/tmptxt"),
                       {{QStringLiteral("ltxt"), xbase::FieldType::Character, 510, 0}});
        AppState& state = appState();
        state.RUTA = state.TMPRUTA = work;
        state.RUTATXT = dir.filePath(QStringLiteral("inst"));
        state.WNOM = QStringLiteral("a");
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.filePath(QStringLiteral("inst")));
    }
    ~ExportTest() override { QDir::setCurrent(m_previousFolder); }

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray line(const QByteArray& text, int width = 512) {
        return text + QByteArray(width - text.size(), ' ') + "\r\n";
    }
    // Fills the line table under the alias txt.
    void fillTxt(const QStringList& lines) {
        xbase::WorkArea& txt = ws.use(work + QStringLiteral("/tmptxt"), QStringLiteral("txt"),
                                      xbase::OpenOptions(xbase::Share::Exclusive));
        txt.zap();
        for (const QString& l : lines) {
            ASSERT_TRUE(txt.tryAppend());
            txt.setText("ltxt", l);
        }
    }

    RecordingPresenter presenter;
    shell::RecordingOpener opener;
    QString work;

private:
    AppStateScope m_appState;
    gui::ScopedPresenter m_presenter;
    shell::ScopedOpener m_opener;
    QString m_previousFolder;
};

} // namespace tandoril::testing

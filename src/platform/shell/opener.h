#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tandoril::shell {

// Opens documents, web pages and programs for the system. Everything goes through argument lists: a file
// name or an argument is never read by a shell, so blanks, quotes or ";" in it change nothing.
class Opener {
public:
    virtual ~Opener() = default;
    // Opens a file with the desktop's program for its kind; false when there is none or it failed.
    virtual bool openDocument(const QString& path) = 0;
    // Opens a web address in the desktop's browser.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program with these arguments, detached; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};

// The desktop: QDesktopServices for documents and addresses, QProcess for programs.
class DesktopOpener final : public Opener {
public:
    bool openDocument(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

// The opener in use: the desktop unless a ScopedOpener replaces it.
Opener& opener();

class ScopedOpener {
public:
    explicit ScopedOpener(Opener& replacement);
    ~ScopedOpener();
    ScopedOpener(const ScopedOpener&) = delete;
    ScopedOpener& operator=(const ScopedOpener&) = delete;

private:
    Opener* m_previous;
};

// For tests: records every request and answers with `succeeds`.
class RecordingOpener final : public Opener {
public:
    struct Request {
        QString kind; // "document", "url" or "program"
        QString target;
        QStringList arguments;
        friend bool operator==(const Request&, const Request&) = default;
    };
    QList<Request> requests;
    bool succeeds = true;

    bool openDocument(const QString& path) override {
        requests.append({QStringLiteral("document"), path, {}});
        return succeeds;
    }
    bool openUrl(const QUrl& url) override {
        requests.append({QStringLiteral("url"), url.toString(), {}});
        return succeeds;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        requests.append({QStringLiteral("program"), program, arguments});
        return succeeds;
    }
};

} // namespace tandoril::shell

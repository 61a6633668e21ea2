#pragma once

#include <QMainWindow>

class QLabel;

namespace tandoril {

// The host name of the web site as the status bar shows it: in capitals with a blank before and after
// (" WWW.VERAMIX.COM "); empty when no site is set.
QString statusBarHost(const QString& webSite);

// The program's main frame: menu, button bar and status bar. The dashboard opens inside it; report, master
// and company windows are top-level windows of their own. Closing it ends the program.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The bar buttons, each under the name of its bitmap.
    static constexpr const char* kCalculator = "calc";
    static constexpr const char* kPrinter = "printer";
    static constexpr const char* kWebSite = "veramix";
    static constexpr const char* kCompany = "chimenea";
    static constexpr const char* kExit = "Salir";

signals:
    // Sent once, when the window is first shown: the dashboard (C_TODO) opens from here.
    void firstShown();
    // Sent when the window has been closed ("Salir" or the frame's close box).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildButtonBar();
    void buildStatusBar();
    void startCalculator();
    void setUpPrinter();
    void openWebSite();
    void openCompanyWindow();
    void exitProgram();

    QLabel* m_date = nullptr;
    bool m_shownOnce = false;
};

} // namespace tandoril

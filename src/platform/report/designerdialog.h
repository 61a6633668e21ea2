#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QTimer;
class QTreeWidget;

namespace tandoril::report {

class PageView;
struct DataSets;
struct Document;

// The template designer, modal, titled "Diseñador Veramix": the fields of "data" and "var" (a double click
// puts the field into the template at the cursor), the template's text and a live preview of it over the
// report's own data, laid out again shortly after each change. A missing template starts from an empty
// page; a damaged one shows its text with the fault, so that it can be mended. "Guardar" writes the file
// whole; closing with unsaved changes asks first.
class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    DesignerDialog(QString templatePath, QString shownName, std::shared_ptr<const DataSets> data,
                   QWidget* parent = nullptr);

    QString templateText() const;
    void setTemplateText(const QString& text);
    // Lays the current text out now (the editor does it by itself a moment after each change).
    void refresh();
    // The layout of the last text that could be read; null before any.
    const Document* document() const { return m_document.get(); }
    QString statusText() const;
    bool isModified() const;
    void insertField(const QString& placeholder);
    bool save();
    void openPreview();

    void reject() override;

private:
    QWidget* buildFieldList();
    QWidget* buildPreview();
    void updatePageLabel();

    QString m_path;
    QString m_shownName;
    std::shared_ptr<const DataSets> m_data;
    std::shared_ptr<const Document> m_document;
    QPlainTextEdit* m_editor;
    QTreeWidget* m_fields = nullptr;
    PageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_status;
    QTimer* m_relayout;
    bool m_textValid = false;
};

} // namespace tandoril::report

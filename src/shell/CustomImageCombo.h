#pragma once

#include <QComboBox>

#include <functional>
#include <memory>
#include <vector>

class ShellImageList;
class TPTCustomImageCombo;

// One entry of an image combo.
struct TPTImageComboItem
{
    TPTCustomImageCombo* Combo = nullptr;
    int Index = 0;
    int Indent = 0;
    int ImageIndex = 0;
    int OverlayIndex = -1;
    QString Caption;
    // The owner's data for the entry (the shell combo keeps its TPTShComboData here).
    std::shared_ptr<void> Data;
};

// A drop-down list whose entries carry an image and an indent level; the drop-down draws
// each entry indented by its level, the closed combo shows the chosen one without indent.
class TPTCustomImageCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TPTCustomImageCombo(QWidget* parent = nullptr);
    ~TPTCustomImageCombo() override;

    int IndentPixels() const { return m_indentPixels; }
    void SetIndentPixels(int pixels);
    ShellImageList* Images() const { return m_images; }
    void SetImages(ShellImageList* images) { m_images = images; }

    virtual TPTImageComboItem* AddItem(const QString& caption, int imageIndex, int indent);
    TPTImageComboItem* Item(int index) const;
    int ItemCount() const { return int(m_items.size()); }
    void ClearItems();

    std::function<void(TPTCustomImageCombo*, TPTImageComboItem*)> OnDeleteItem;
    // The user chose an entry.
    std::function<void(TPTCustomImageCombo*)> OnSelEndOk;

protected:
    // Raised for every entry deleted, before it goes.
    virtual void DeleteItem(TPTImageComboItem* item);

private:
    std::vector<std::unique_ptr<TPTImageComboItem>> m_items;
    ShellImageList* m_images = nullptr;
    int m_indentPixels = 12;
};

#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

// A dialog template as the resources describe it: caption, size and controls, all
// positions in dialog units. Templates are read from ":/dialogs/<id>.json", so the
// application that links the framework supplies them as Qt resources.
class CDialogTemplate
{
public:
    enum class Kind { Static, Button, CheckBox, RadioButton, Edit, ListBox, Progress, Custom };

    struct Item
    {
        int id = -1; // -1: a control nobody addresses (plain labels)
        Kind kind = Kind::Static;
        QString text;
        QRect rect; // dialog units
        QStringList styles;
        // A label: the id of the field it names (its mnemonic moves there; screen readers
        // announce the field by the label's text), or -1.
        int buddy = -1;
        // The name screen readers give a control that no label names.
        QString accessibleName;
        // What the field expects, shown when the pointer rests on it.
        QString tip;

        bool HasStyle(const char* style) const { return styles.contains(QLatin1String(style)); }
    };

    // Returns false (and leaves the template empty) when the resource is missing or malformed.
    bool Load(int templateId);

    int GetId() const { return m_id; }
    const QString& GetCaption() const { return m_caption; }
    QSize GetSize() const { return m_size; }
    const std::vector<Item>& GetItems() const { return m_items; }

private:
    int m_id = 0;
    QString m_caption;
    QSize m_size;
    std::vector<Item> m_items;
};

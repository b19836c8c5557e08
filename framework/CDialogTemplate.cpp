#include "CDialogTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool KindFromName(const QString& name, CDialogTemplate::Kind& kind)
{
    using Kind = CDialogTemplate::Kind;
    static const std::pair<const char*, Kind> kinds[] = {
        {"static", Kind::Static},     {"button", Kind::Button}, {"check", Kind::CheckBox},
        {"radio", Kind::RadioButton}, {"edit", Kind::Edit},     {"listbox", Kind::ListBox},
        {"progress", Kind::Progress}, {"custom", Kind::Custom},
    };
    for (const auto& [text, value] : kinds) {
        if (name == QLatin1String(text)) {
            kind = value;
            return true;
        }
    }
    return false;
}

} // namespace

bool CDialogTemplate::Load(int templateId)
{
    *this = CDialogTemplate();
    QFile file(QStringLiteral(":/dialogs/%1.json").arg(templateId));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    const QJsonArray size = root.value(QLatin1String("size")).toArray();

    CDialogTemplate loaded;
    loaded.m_id = templateId;
    loaded.m_caption = root.value(QLatin1String("caption")).toString();
    loaded.m_size = QSize(size.at(0).toInt(), size.at(1).toInt());
    for (const QJsonValue& value : root.value(QLatin1String("controls")).toArray()) {
        const QJsonObject control = value.toObject();
        Item item;
        if (!KindFromName(control.value(QLatin1String("kind")).toString(), item.kind))
            return false;
        item.id = control.value(QLatin1String("id")).toInt(-1);
        item.text = control.value(QLatin1String("text")).toString();
        item.buddy = control.value(QLatin1String("buddy")).toInt(-1);
        item.accessibleName = control.value(QLatin1String("name")).toString();
        item.tip = control.value(QLatin1String("tip")).toString();
        const QJsonArray rect = control.value(QLatin1String("rect")).toArray();
        if (rect.size() != 4)
            return false;
        item.rect = QRect(rect.at(0).toInt(), rect.at(1).toInt(), rect.at(2).toInt(), rect.at(3).toInt());
        for (const QJsonValue& style : control.value(QLatin1String("style")).toArray())
            item.styles.append(style.toString());
        loaded.m_items.push_back(std::move(item));
    }
    *this = std::move(loaded);
    return true;
}

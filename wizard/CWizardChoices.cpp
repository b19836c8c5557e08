#include "CWizardChoices.h"

#include <QSettings>

namespace {
const QString kChoices = QStringLiteral("choices/");
const QString kFolders = QStringLiteral("folders/");
} // namespace

CWizardChoices::CWizardChoices(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
    for (const QString& key : m_settings->allKeys()) {
        if (!key.startsWith(kChoices))
            continue;
        const QString name = key.mid(kChoices.size());
        m_values.insert(name, m_settings->value(key));
        m_lasting.insert(name);
    }
}

CWizardChoices::~CWizardChoices() = default;

QVariant CWizardChoices::Value(const QString& name) const
{
    return m_values.value(name);
}

void CWizardChoices::SetValue(const QString& name, const QVariant& value, bool lasting)
{
    m_values.insert(name, value);
    if (lasting)
        m_lasting.insert(name);
}

void CWizardChoices::Save()
{
    for (const QString& name : m_lasting)
        m_settings->setValue(kChoices + name, m_values.value(name));
    m_settings->sync();
}

QString CWizardChoices::Folder(const QString& kind) const
{
    return m_settings->value(kFolders + kind).toString();
}

void CWizardChoices::SetFolder(const QString& kind, const QString& folder)
{
    m_settings->setValue(kFolders + kind, folder);
    m_settings->sync();
}

#pragma once

#include <QString>
#include <exception>
#include <string>

// Misuse of the settings components; what() is the fixed message text in UTF-8.
class ESettingsError : public std::exception
{
public:
    explicit ESettingsError(const QString& message) : m_message(message.toStdString()) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A value access a setting cannot convert.
class EPSettingException : public ESettingsError
{
    using ESettingsError::ESettingsError;
};

// A lookup of a setting that is not declared.
class EPSettingsException : public ESettingsError
{
    using ESettingsError::ESettingsError;
};

// A form settings component placed on something that is not a form.
class EPFormSettingsException : public ESettingsError
{
    using ESettingsError::ESettingsError;
};

// A registry write that failed.
class ERegistryException : public ESettingsError
{
    using ESettingsError::ESettingsError;
};

#pragma once

#include "SettingValue.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariant>

// The four fields a form declares for each of its settings.
struct TPSettingDeclaration
{
    QString Name;
    QString BoundProperty;
    QString RelAppSetting;
    bool Encrypted = false;
    bool operator==(const TPSettingDeclaration&) const = default;
};

// Parses a number in the user's locale, else in the C locale; 0 and false when it is none.
bool TextToFloat(const QString& text, double* value);

// One named value, optionally bound to a property of the form or of one of its children
// (a path such as "frmMain.Font.Style"). Getters of a bound setting read the property
// first; setters write it afterwards.
class TPSetting
{
public:
    // form is the object a bound path starts from; it may be null for unbound settings.
    TPSetting(QObject* form, const TPSettingDeclaration& declaration);

    QString Name;
    QString BoundProperty;
    QString RelAppSetting;
    bool Encrypted = false;

    // BoundProperty followed by Name, every character but ASCII letters and digits as "_".
    QString UniqueName() const;
    bool isBound() const { return !BoundProperty.isEmpty(); }

    QString AsString();
    qint32 AsInteger();
    double AsFloat();
    bool AsBoolean();
    QDateTime AsDateTime();
    QVariant AsVariant();
    // Kinds 1 to 6 append AsString as a line, kind 7 replaces the list, kind 0 leaves it.
    void AsStrings(QStringList& list);

    void setAsString(const QString& value);
    void setAsInteger(qint32 value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void setAsDateTime(const QDateTime& value);
    void setAsVariant(const QVariant& value);
    void setAsStrings(const QStringList& value);

    // The value as held, without reading the bound property.
    const TPSettingValue& value() const { return m_value; }
    // Stores a value and writes it to the bound property.
    void setValue(const TPSettingValue& value);
    // Reads the bound property into the value.
    void readBound();
    // Remembers the bound property's value to tell later whether it changed.
    void captureLoadValue();
    // True for an unbound setting, or when the bound value differs from the captured one.
    bool changedSinceLoad();

    // Text forms of numbers and date-times in the user's locale.
    static QString floatText(double value);
    static QString dateTimeText(double value);
    static double dateTimeNumber(const QDateTime& value);
    static QDateTime dateTimeFromNumber(double value);

private:
    void refresh();
    void writeBound();

    QPointer<QObject> m_form;
    TPSettingValue m_value;
    TPSettingValue m_loadValue;
    bool m_writing = false;
    bool m_reading = false;
};

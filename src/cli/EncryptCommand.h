#pragma once

#include <QStringList>
#include <QTextStream>

// tarnwick-cli encrypt|decrypt --to DIR [--password-stdin] FILE...: encrypts or decrypts
// each file into DIR under its own name with a pass phrase.
int runEncryptCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int runDecryptCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

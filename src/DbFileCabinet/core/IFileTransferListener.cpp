/*
 * Defines the listener interface's defaulted constructors, assignment and virtual destructor out
 * of line.
 */
#include "IFileTransferListener.h"

IFileTransferListener::IFileTransferListener() = default;
IFileTransferListener::IFileTransferListener(const IFileTransferListener &other) = default;
IFileTransferListener &IFileTransferListener::operator=(const IFileTransferListener &other) = default;
IFileTransferListener::~IFileTransferListener() = default;

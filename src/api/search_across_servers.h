#pragma once

#include "models/emby_item.h"
#include "models/server.h"

#include <QString>

#include <qcoro/qcoroasyncgenerator.h>

#include <vector>

// One event of searchItemByServer.
struct ServerSearchEvent
{
    bool done{false};             // true only for the final event
    Server server;                // whose results these are; the first server in the final event
    std::vector<EmbyItem> items;  // never empty in a result event, empty in the final event
};

// Searches the servers for films and series, one server after another: a result event for
// each server with matches (each item carrying "ServerName" and "ServerRemark"), then one
// final event. Nothing is requested until the sequence is iterated; a server that fails is
// logged and skipped, and the sequence itself never fails.
//
//   auto results = searchItemByServer(servers, text);
//   QCORO_FOREACH(const ServerSearchEvent &event, results) { ... }
QCoro::AsyncGenerator<ServerSearchEvent> searchItemByServer(std::vector<Server> servers, QString text);

#include "search_across_servers.h"

#include "emby_api.h"

#include <memory>

QCoro::AsyncGenerator<ServerSearchEvent> searchItemByServer(std::vector<Server> servers, QString text)
{
    for (const Server &server : servers) {
        std::vector<EmbyItem> items;
        try {
            // Made directly, so without the registry's set-up: the base client's 5 s
            // time-out, no request hook and no 401 handling.
            auto client = std::make_unique<EmbyAPI>();
            client->setBaseURL(server);
            const QString itemTypes = QStringLiteral("Movie,Series");
            ItemsPage page = co_await client->search(text, itemTypes);
            items = std::move(page.items);
        } catch (const std::exception &error) {
            qCWarning(lcApi).noquote() << "search on" << baseUrlOf(server) << "failed:" << error.what();
            continue;
        }
        if (items.empty())
            continue;
        const QString serverName = server.remark ? *server.remark : server.host.value_or(QString());
        const QString serverKey = encodeServerRemark(server);
        for (auto &item : items) {
            item.ServerName = serverName;
            item.ServerRemark = serverKey;
        }
        // Named, not a temporary: the event must outlive the suspension of co_yield.
        ServerSearchEvent event{false, server, std::move(items)};
        co_yield event;
    }
    ServerSearchEvent last{true, servers.empty() ? Server{} : servers.front(), {}};
    co_yield last;
}

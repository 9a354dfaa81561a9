#pragma once

// Bindings for the routes whose modules have not landed yet. Each module replaces its own
// rows of the route table, and its names here, when it lands.

#include "registry/service.h"
#include "router/route.h"

namespace placeholder {

// Registers nothing.
template<typename Tag>
class Binding final : public kv::Binding
{
public:
    void dependencies(const kv::Route &) override {}
};

using HomeBinding = Binding<struct HomeTag>;
using EmbyHomeBinding = Binding<struct EmbyHomeTag>;
using EmbyMineBinding = Binding<struct EmbyMineTag>;

} // namespace placeholder

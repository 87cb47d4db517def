#include "IToolSourceList.h"

namespace {

IToolSourceList::Factory& factory()
{
    static IToolSourceList::Factory instance;
    return instance;
}

} // namespace

std::unique_ptr<IToolSourceList> IToolSourceList::Make(PDFToolKind tool, QWidget* parent)
{
    return factory() ? factory()(tool, parent) : nullptr;
}

void IToolSourceList::SetFactoryForTesting(Factory factory_)
{
    factory() = std::move(factory_);
}

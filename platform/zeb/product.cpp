#include "zeb/product.h"

namespace zeb {

QString organization()
{
    return "Velmora";
}

QString productName()
{
    return "Office";
}

QString appName()
{
    return "Vireo";
}

QString info::version()
{
    return "6.0.0.1";
}

QString product::distribNumber()
{
    return "00001.00000001";
}

} // namespace zeb

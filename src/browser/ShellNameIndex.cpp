#include "ShellNameIndex.h"

void ShellNameIndex::clear()
{
    for (QHash<QString, ShellNode*>& shard : m_shards)
        shard.clear();
}

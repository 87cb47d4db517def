/*
 * Changes only the shard a name hashes to; inserting a name already present replaces its node.
 */
#include "browser/ShellNameIndex.h"

void ShellNameIndex::insert(const QString& name, ShellNode* node)
{
    if (!m_shards)
        m_shards = std::make_unique<Shards>();
    (*m_shards)[shardOf(name)].insert(name, node);
}

void ShellNameIndex::remove(const QString& name)
{
    if (m_shards)
        (*m_shards)[shardOf(name)].remove(name);
}

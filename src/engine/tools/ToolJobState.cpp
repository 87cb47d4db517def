/*
 * Looks up a tool's progress state codes in its descriptor.
 */
#include "engine/tools/ToolJobState.h"

#include "engine/tools/PDFToolDescriptor.h"

ToolJobStateCodes ToolJobStateCodes::For(PDFToolKind tool)
{
    return PDFToolDescriptor::For(tool).Codes;
}

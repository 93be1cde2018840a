// Placeholder so that a layer without sources yet still forms a library.
namespace zs_empty_unit {}

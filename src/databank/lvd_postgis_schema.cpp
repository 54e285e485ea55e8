/*
 * Lays out the databank's tables at the start of an upload and adds their indexes at the end.
 * SQLBEGIN runs the first list and SQLEND the second; with `create` false both leave the databank
 * alone and report success. The order within the first list is binding: the sequence must exist
 * before locaties, whose gid takes its default from it, and kopgegevens before soortgegevens and
 * associa, whose foreign keys point to it. Nothing here opens a transaction, so whether a failed
 * run can be undone depends on the caller.
 */
#include "databank/tlvdpostgis.h"

#include "databank/lvd_values.h"

namespace {

// cover_code holds the counts of the number scales too (up to five digits).
// Dropping in cascade removes what hangs on the tables (keys of the species
// and identification tables), so every run starts from empty tables.
const char* const kBegin[] = {
    "DROP SEQUENCE IF EXISTS locaties_gid_seq CASCADE",
    "CREATE SEQUENCE locaties_gid_seq INCREMENT 1 MINVALUE 1 MAXVALUE 9223372036854775807 START 1 CACHE 1",
    "DROP TABLE IF EXISTS locaties CASCADE",
    "CREATE TABLE locaties (gid int8 NOT NULL DEFAULT nextval('locaties_gid_seq'::regclass), "
    "the_geom geometry NOT NULL, CONSTRAINT gid_pkey PRIMARY KEY (gid), "
    "CONSTRAINT locaties_the_geom_key UNIQUE (the_geom), "
    "CONSTRAINT enforce_dims_the_geom CHECK (st_ndims(the_geom) = 2), "
    "CONSTRAINT enforce_srid_the_geom CHECK (st_srid(the_geom) = 28992))",
    "CREATE INDEX locaties_the_geom_gist ON locaties USING gist (the_geom)",
    "DROP TABLE IF EXISTS kopgegevens CASCADE",
    "CREATE TABLE kopgegevens (releve_nr int8 NOT NULL, double_releve_nr int8, qd_database varchar(40), "
    "coverscale varchar(2), datum varchar(8), jaar varchar(4), decade varchar(2), kmhok varchar(6), "
    "uurhok varchar(4), resolutie int2, fgr varchar(50), syntaxon_onderzoeker varchar(7), associa_01 varchar(7), "
    "normalised_likelyhood_01 float, incompleteness_01 float, weirdness_01 float, n2k_id int4, oppervlakte float, "
    "bedekking_totaal int4, bedekking_bomen int4, bedekking_struiken int4, bedekking_kruiden int4, "
    "bedekking_mossen int4, bedekking_algen int4, bedekking_strooisel int4, opmerkingen text, gid int8, "
    "CONSTRAINT kopgegevens_pkey PRIMARY KEY (releve_nr))",
    "DROP TABLE IF EXISTS soortgegevens CASCADE",
    "CREATE TABLE soortgegevens (releve_nr int4 NOT NULL DEFAULT 0, species_nr int4 NOT NULL DEFAULT 0, "
    "cover_code char(5), cover_perc float8 NOT NULL DEFAULT 0, layer int2 NOT NULL DEFAULT 0, "
    "CONSTRAINT soortgegevens_pkey PRIMARY KEY (releve_nr, species_nr, layer), "
    "CONSTRAINT soortgegevens_fkey01 FOREIGN KEY (releve_nr) REFERENCES kopgegevens (releve_nr) "
    "ON UPDATE CASCADE ON DELETE CASCADE)",
    "DROP TABLE IF EXISTS associa CASCADE",
    "CREATE TABLE associa (releve_nr int4 NOT NULL, syntaxon varchar(7) NOT NULL, combined_index float4, "
    "normalised_likelyhood float4, incompleteness float4, weirdness float4, "
    "CONSTRAINT associa_fkey01 FOREIGN KEY (releve_nr) REFERENCES kopgegevens (releve_nr) "
    "ON UPDATE CASCADE ON DELETE CASCADE)",
};

// The indexes are kept apart from the tables so that they can be built in one go over filled
// tables, which costs less than keeping them up to date with each insert. CREATE INDEX fails on a
// name that is already taken, so this list needs the fresh tables of kBegin: dropping a table
// there takes its old indexes along.
const char* const kEnd[] = {
    "CREATE UNIQUE INDEX kopgegevens_releve ON kopgegevens USING btree (releve_nr)",
    "CREATE INDEX kopgegevens_double_releve ON kopgegevens USING btree (double_releve_nr)",
    "CREATE INDEX kopgegevens_jaar ON kopgegevens USING btree (jaar)",
    "CREATE INDEX kopgegevens_decade ON kopgegevens USING btree (decade)",
    "CREATE INDEX kopgegevens_resolutie ON kopgegevens USING btree (resolutie)",
    "CREATE INDEX kopgegevens_associa_01 ON kopgegevens USING btree (associa_01)",
    "CREATE INDEX kopgegevens_kmhok ON kopgegevens USING btree (kmhok)",
    "CREATE INDEX kopgegevens_n2k ON kopgegevens USING btree (n2k_id)",
    "CREATE INDEX kopgegevens_gid ON kopgegevens USING btree (gid)",
    "CREATE INDEX soortgegevens_releve_nr ON soortgegevens USING btree (releve_nr)",
    "CREATE INDEX soortgegevens_species_nr ON soortgegevens USING btree (species_nr)",
    "CREATE INDEX associa_releve_nr ON associa USING btree (releve_nr)",
    "CREATE INDEX associa_syntaxon ON associa USING btree (syntaxon)",
    "CREATE INDEX associa_incompleteness ON associa USING btree (incompleteness)",
    "CREATE INDEX associa_weirdness ON associa USING btree (weirdness)",
};

// The array's length is deduced from the argument, so a statement can be added to either list
// without a count to maintain. The run stops at the first statement that fails, because later ones
// may build on it; outside a transaction the statements before it stay in effect.
template <size_t N>
bool runAll(PgConnection& connection, const char* const (&statements)[N])
{
  for (const char* statement : statements)
    if (!connection.execute(statement))
      return false;
  return true;
}

} // namespace

std::string DECADE(const std::string& year) { return lvd::decade(year); }

// Deletes what an earlier upload stored when `create` is set, since each table is dropped before
// it is made. The short-circuit keeps the connection unused otherwise.
bool SQLBEGIN(PgConnection& connection, bool create) { return !create || runAll(connection, kBegin); }

// Meant for after the last row. False means that one index could not be made and those after it
// were not tried; the rows themselves are not touched.
bool SQLEND(PgConnection& connection, bool create) { return !create || runAll(connection, kEnd); }
